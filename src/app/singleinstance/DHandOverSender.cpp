/*
 * Delivers one payload over a non-blocking Unix-domain socket and makes the caller wait by
 * polling. Send fixes a single deadline up front, and the connection pauses, the writing and the
 * wait for the answer draw on what is left of it. Only connecting is retried: once a connection
 * stands, any failure ends the call, so a payload is not sent twice. IsListening makes the same
 * connection and user check without sending anything.
 */
#include "app/singleinstance/DHandOverSender.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/singleinstance/DHandOverProtocol.h"
#include "core/util/Log.h"
#include "core/util/RetryOnInterrupt.h"

namespace Zell {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative time-out as waiting forever. Fractions are cut
// off, so 0.9 ms left counts as 0, which callers treat as expired.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  // The remaining time is computed anew after each signal, so interruptions cannot stretch the
  // deadline.
  for (;;) {
    const int left = RemainingMs(deadline);
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int rc = poll(&entry, 1, left);
    if (rc < 0 && errno == EINTR) continue;
    // poll also reports errors and hang-ups that were not asked for; these alone give false.
    return rc > 0 && (entry.revents & events);
  }
}

// Owns the descriptor, so every return and `continue` in Send closes it. Copying is deleted
// because two owners would close the same number twice.
class Socket {
 public:
  Socket() : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool DHandOverSender::Send(const std::string& socketPath, const std::string& payload, int timeoutMs,
                           const RetryObserver& onRetry) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating zero: with Linux's 108-byte sun_path the longest
  // usable one has 107 bytes.
  if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path)) {
    Log("hand-over socket path unusable: %s", socketPath.c_str());
    return false;
  }
  if (payload.size() > DHandOverProtocol::kMaxPayloadSize) {
    Log("xml message packet too large");
    return false;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

  for (int attempt = 1;; ++attempt) {
    // Each attempt gets a fresh socket; the previous one was closed when its loop pass ended.
    Socket socket;
    if (socket.fd() < 0) {
      Log("failed to create a hand-over socket: %s", std::strerror(errno));
      return false;
    }
    const int fd = socket.fd();
    if (RetryOnInterrupt([&] { return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)); }) != 0) {
      // Missing or refusing: the first instance has not started listening yet (or is gone and a new
      // one is about to). A full backlog is busy, not absent. All are worth another try.
      const int error = errno;
      if (error != ENOENT && error != ECONNREFUSED && error != EAGAIN) {
        Log("failed to connect to the primary instance: %s", std::strerror(error));
        return false;
      }
      if (onRetry && !onRetry(attempt)) return false;
      // The last pause shrinks to the time left: with 10 ms remaining it is 10, not
      // kRetryIntervalMs.
      const int pause = std::min(kRetryIntervalMs, RemainingMs(deadline));
      if (pause <= 0) {
        Log("primary instance did not accept the hand-over in time");
        return false;
      }
      // With no descriptors poll is a plain sleep. A signal may cut it short, which merely brings
      // the next attempt forward.
      poll(nullptr, 0, pause);
      continue;
    }

    // The peer must be this user's own program, as the receiver demands of us.
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(socket.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
      Log("hand-over socket belongs to another user");
      return false;
    }

    const std::string framed = DHandOverProtocol::Frame(payload);
    // A full socket buffer is waited out until the deadline.
    auto sendSome = [fd, deadline](const char* data, std::size_t size) {
      for (;;) {
        // MSG_NOSIGNAL makes a vanished peer an EPIPE error here instead of a SIGPIPE that would
        // end the process by default.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline)) continue;
        return n;
      }
    };
    if (!WriteAll(framed.data(), framed.size(), sendSome)) {
      Log("failed to send the hand-over: %s", std::strerror(errno));
      return false;
    }

    for (;;) {
      if (!WaitFor(socket.fd(), POLLIN, deadline)) {
        Log("primary instance did not answer the hand-over in time");
        return false;
      }
      unsigned char answer = DHandOverProtocol::kRefused;
      const ssize_t n = recv(socket.fd(), &answer, 1, 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // Zero means the peer closed in an orderly way, as the listener does without a reply when
      // its own time limit runs out.
      if (n != 1) {
        Log("primary instance closed the hand-over without answering");
        return false;
      }
      if (answer != DHandOverProtocol::kAccepted) Log("primary instance refused the hand-over");
      return answer == DHandOverProtocol::kAccepted;
    }
  }
}

// A full backlog also gives false here, since the non-blocking connect then fails with EAGAIN and
// is not repeated.
bool DHandOverSender::IsListening(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  Socket socket;
  if (socket.fd() < 0) return false;
  if (connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return false;
  ucred peer{};
  socklen_t length = sizeof(peer);
  return getsockopt(socket.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

}  // namespace Zell
