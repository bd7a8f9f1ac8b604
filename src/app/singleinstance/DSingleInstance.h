#pragma once
// One first instance per user and application identifier. The first instance holds the instance
// lock and serves the hand-over socket; a later one hands its task list over and exits.
// Main (loop) thread only.

#include <memory>
#include <string>

#include "app/singleinstance/DHandOverListenerXp.h"
#include "app/singleinstance/DHandOverProtocol.h"
#include "app/singleinstance/DHandOverSender.h"
#include "app/singleinstance/DInstanceLock.h"
#include "core/xml/DXml.h"

namespace Zell {

class DSingleInstance {
 public:
  enum class Role {
    First,   // this instance goes on; its listener serves later ones when it could be set up
    Second,  // another instance is running; hand the tasks over and exit
  };
  enum class HandOverResult {
    Sent,      // the first instance took the tasks
    Nothing,   // the task list was empty; nothing was sent
    Failed,    // logged, and written to standard error even when logging is off
    TookOver,  // the first instance ended meanwhile; this one holds the lock and listens now
  };

  // An empty folder means DRuntimeFolder::Resolve() at Claim time.
  explicit DSingleInstance(std::string identifier, std::string folder = std::string());
  ~DSingleInstance();
  DSingleInstance(const DSingleInstance&) = delete;
  DSingleInstance& operator=(const DSingleInstance&) = delete;

  // Takes the lock and, when it is won, starts listening at once. When the lock cannot even be
  // tried, a listening instance still makes this one the second; without one it goes on alone.
  Role Claim();
  // Second instance: sends the document of `tasks` (a "Tasks" element) within the time-out. While
  // nobody listens it tries the lock again, so a first instance that ended meanwhile is replaced.
  HandOverResult HandOver(const DXml& tasks, int timeoutMs = DHandOverProtocol::kSendTimeoutMs,
                          const DHandOverSender::RetryObserver& onRetry = {});

  // First instance: where received task documents go.
  void SetTaskHandler(DHandOverListenerXp::TaskHandler handler);
  // Ends the first instance's role: stops listening, then drops the lock.
  void Release();

  const std::string& SocketPath() const { return socketPath_; }
  const std::string& LockPath() const { return lockPath_; }
  bool IsListening() const { return listener_.IsListening(); }
  bool HoldsLock() const { return lock_.IsHeld(); }

 private:
  bool ResolvePaths();

  std::string identifier_;
  std::string folder_;
  std::string lockPath_;
  std::string socketPath_;
  DInstanceLock lock_;
  DHandOverListenerXp listener_;
};

}  // namespace Zell
