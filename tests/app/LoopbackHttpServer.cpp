/*
 * Binds and listens in the constructor before starting the thread, so a client can connect as soon
 * as the object exists. Run then waits for connections and hands each to Serve, which reads one
 * request, records it, asks the handler for a reply and writes it. The stop pipe is polled beside
 * the listener and beside the connection being read, so the destructor can wake the thread and
 * join it before closing the descriptors.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace tavrel::test {
namespace {

bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, so the next call resumes at sent. MSG_NOSIGNAL turns a
    // closed peer into an error return instead of a SIGPIPE.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;  // the client may hang up on a body it refuses
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string Trim(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(start, end - start);
}

}  // namespace

std::string HttpRequestSeen::Header(const std::string& name, bool* found) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) {
      if (found) *found = true;
      return value;
    }
  }
  if (found) *found = false;
  return {};
}

int HttpRequestSeen::HeaderIndex(const std::string& name) const {
  for (size_t i = 0; i < headers.size(); ++i)
    if (strcasecmp(headers[i].first.c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

HttpReply HttpReply::Make(int status, const std::string& reason, const std::string& body,
                          const std::string& extraHeaders) {
  // Lines in extraHeaders must each bring their own CRLF, because the CRLF added after them is the
  // blank line that ends the header block.
  return HttpReply{true, "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body};
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname then writes it back into address.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(stopPipe_, O_CLOEXEC) != 0)
    std::abort();
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Nothing reads this byte, so the pipe stays readable: a Serve still waiting for data gives up,
  // and Run then sees it too and returns.
  const char stop = 1;
  (void)!::write(stopPipe_[1], &stop, 1);
  thread_.join();
  for (int fd : silent_) ::close(fd);
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpRequestSeen> LoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::Run() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) Serve(connection);
    }
  }
}

void LoopbackHttpServer::Serve(int connection) {
  std::string data;
  char buffer[4096];
  size_t headerEnd = std::string::npos;
  HttpRequestSeen request;
  size_t bodyLength = 0;
  // Reads until the header block and the announced body are in; the stop pipe still ends it.
  for (;;) {
    // The 4 skips the blank line's CRLFCRLF: with headerEnd 60 and a Content-Length of 5, the
    // request is whole at 69 bytes.
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength) break;
    pollfd fds[2] = {{connection, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, 10000) <= 0 || fds[1].revents != 0) {
      ::close(connection);
      return;
    }
    const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
    if (n <= 0) {
      ::close(connection);
      return;
    }
    data.append(buffer, static_cast<size_t>(n));
    // Searches all the data again because the blank line may be split between two reads; once it
    // is found, the headers are not parsed again.
    if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
      size_t lineStart = 0;
      bool first = true;
      while (lineStart < headerEnd) {
        size_t lineEnd = data.find("\r\n", lineStart);
        const std::string line = data.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
          const size_t space = line.find(' ');
          request.method = line.substr(0, space);
          // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters from 4 give "/a".
          request.target = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
          first = false;
          continue;
        }
        const size_t colon = line.find(':');
        request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
      }
      // Without the header, strtoull reads an empty string as 0 and the body is empty.
      bodyLength = std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10);
    }
  }
  request.body = data.substr(headerEnd + 4, bodyLength);
  {
    // Recorded before the handler runs, so a client that has its answer finds its request in
    // Requests(). The lock ends before the handler, which may therefore call Requests() itself.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  const HttpReply reply = handler_(request);
  if (!reply.answer) {
    silent_.push_back(connection);
    return;
  }
  SendAll(connection, reply.raw);
  ::shutdown(connection, SHUT_WR);
  ::close(connection);
}

}  // namespace tavrel::test
