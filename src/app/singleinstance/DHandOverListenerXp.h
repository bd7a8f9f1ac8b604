#pragma once
// The first instance's end of the hand-over: a Unix-domain socket (a path in the private runtime
// folder, mode 0600, never the abstract namespace) served from the Qt event loop. A connection is
// accepted only from a peer of the allowed user (SO_PEERCRED); its header is checked before any
// payload is buffered, reads never block, and a connection that stalls for kSendTimeoutMs is
// dropped. The parsed task document goes to the task handler on the loop's thread.
// Main (loop) thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <sys/types.h>

#include "core/xml/DXml.h"

class QSocketNotifier;

namespace Zell {

class DHandOverListenerXp {
 public:
  using TaskHandler = std::function<void(const std::shared_ptr<DXml>& document)>;
  // Connections served at once; more wait in the listen backlog.
  static constexpr std::size_t kMaxConnections = 8;

  DHandOverListenerXp();
  ~DHandOverListenerXp();
  DHandOverListenerXp(const DHandOverListenerXp&) = delete;
  DHandOverListenerXp& operator=(const DHandOverListenerXp&) = delete;

  // Binds and listens at `socketPath`, replacing a leftover socket file (the caller holds the
  // instance lock, so nobody else serves it). False (logged) when the socket cannot be set up.
  bool Listen(const std::string& socketPath);
  void Close();
  bool IsListening() const { return listenFd_ >= 0; }

  void SetTaskHandler(TaskHandler handler) { handler_ = std::move(handler); }
  // The user whose peers are served; this process's effective user unless changed.
  void SetAllowedUserId(uid_t uid) { allowedUid_ = uid; }

 private:
  struct Connection;

  void AcceptPending();
  void ReadFrom(int fd);
  // Ends the connection, answering `reply` first when it is 0 or 1.
  void Drop(int fd, int reply = -1);
  void Finish(int fd);

  int listenFd_ = -1;
  std::string socketPath_;
  uid_t allowedUid_;
  QSocketNotifier* listenNotifier_ = nullptr;
  std::map<int, std::unique_ptr<Connection>> connections_;
  TaskHandler handler_;
};

}  // namespace Zell
