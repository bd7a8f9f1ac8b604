#pragma once
// The benchmarks' line to mpv's JSON IPC socket: connect (retrying while mpv starts), send a command
// line, wait for a line holding a fragment or for the reply to a request, read a property.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace tavrel::bench {

class MpvSocket {
 public:
  bool Connect(const std::string& path) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
      if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return true;
      close(fd_);
      fd_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Takes over a connected descriptor (one end of a socket pair whose other mpv was handed).
  void Adopt(int fd) { fd_ = fd; }
  ~MpvSocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool Send(const std::string& line) {
    const std::string text = line + "\n";
    return write(fd_, text.data(), text.size()) == ssize_t(text.size());
  }
  bool WaitFor(const std::string& fragment, int timeoutMs = 20000) { return !LineHolding(fragment, timeoutMs).empty(); }

  // The reply to a request id: the line holding it, or "" on the time-out.
  std::string Reply(int id, int timeoutMs = 5000) {
    return LineHolding("\"request_id\":" + std::to_string(id), timeoutMs);
  }

  // The next line holding the fragment, the lines before it dropped; "" on the time-out or a closed socket.
  std::string LineHolding(const std::string& fragment, int timeoutMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      size_t newline;
      while ((newline = buffer_.find('\n')) != std::string::npos) {
        const std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        if (line.find(fragment) != std::string::npos) return line;
      }
      const int left =
          int(std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now()).count());
      if (left <= 0) return "";
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return "";
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof(chunk));
      if (n <= 0) return "";
      buffer_.append(chunk, size_t(n));
    }
  }

  // A property's value as text ("" when unavailable).
  std::string Get(const std::string& property) {
    const int id = ++id_;
    if (!Send("{\"command\":[\"get_property\",\"" + property + "\"],\"request_id\":" + std::to_string(id) + "}"))
      return "";
    const std::string line = Reply(id);
    const size_t at = line.find("\"data\":");
    if (at == std::string::npos || line.find("\"error\":\"success\"") == std::string::npos) return "";
    const size_t start = at + 7;
    const size_t end = line.find_first_of(",}", start);
    return line.substr(start, end - start);
  }

 private:
  int fd_ = -1;
  int id_ = 0;
  std::string buffer_;
};

}  // namespace tavrel::bench
