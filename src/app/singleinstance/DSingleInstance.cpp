#include "app/singleinstance/DSingleInstance.h"

#include <cstdio>

#include "app/singleinstance/DHandOverTasks.h"
#include "app/singleinstance/DRuntimeFolder.h"
#include "core/util/Log.h"

namespace Zell {

DSingleInstance::DSingleInstance(std::string identifier, std::string folder)
    : identifier_(std::move(identifier)), folder_(std::move(folder)) {}

DSingleInstance::~DSingleInstance() { Release(); }

bool DSingleInstance::ResolvePaths() {
  if (folder_.empty()) folder_ = DRuntimeFolder::Resolve();
  if (folder_.empty()) return false;
  lockPath_ = folder_ + "/" + DHandOverProtocol::LockFileName(identifier_);
  socketPath_ = folder_ + "/" + DHandOverProtocol::SocketFileName(identifier_);
  return true;
}

DSingleInstance::Role DSingleInstance::Claim() {
  if (!ResolvePaths()) {
    Log("no runtime folder; running without single-instance hand-over");
    return Role::First;
  }
  switch (lock_.Acquire(lockPath_)) {
    case DInstanceLock::Result::Acquired:
      // Listening right after the lock keeps the window in which a later instance finds the lock
      // taken but nobody listening short; the sender retries across it.
      if (!listener_.Listen(socketPath_)) Log("later instances cannot hand over to this one");
      return Role::First;
    case DInstanceLock::Result::Held: return Role::Second;
    case DInstanceLock::Result::Failed: break;
  }
  // The lock could not be tried at all: an instance that serves the socket is still the first one.
  if (DHandOverSender::IsListening(socketPath_)) return Role::Second;
  Log("running without the single-instance lock");
  return Role::First;
}

DSingleInstance::HandOverResult DSingleInstance::HandOver(const DXml& tasks, int timeoutMs,
                                                          const DHandOverSender::RetryObserver& onRetry) {
  if (!tasks.HasChildren()) {
    Log("exiting secondary app instance with no actions for the primary.");
    return HandOverResult::Nothing;
  }
  if (socketPath_.empty() && !ResolvePaths()) {
    std::fputs("failed to communicate with primary instance of app\n", stderr);
    return HandOverResult::Failed;
  }
  bool tookOver = false;
  auto retry = [&](int attempt) {
    if (onRetry && !onRetry(attempt)) return false;
    // Nobody listens: the first instance may still be starting, or may have ended (it stops
    // listening before it drops the lock). In the second case this launch becomes the first.
    if (lock_.Acquire(lockPath_) != DInstanceLock::Result::Acquired) return true;
    tookOver = true;
    return false;
  };
  if (DHandOverSender::Send(socketPath_, DHandOverTasks::Print(tasks), timeoutMs, retry)) return HandOverResult::Sent;
  if (tookOver) {
    if (!listener_.Listen(socketPath_)) Log("later instances cannot hand over to this one");
    return HandOverResult::TookOver;
  }
  // The user must learn that the files were not handed on, whatever the log level.
  if (IsLoggingEnabled())
    Log("failed to communicate with primary instance of app");
  else
    std::fputs("failed to communicate with primary instance of app\n", stderr);
  return HandOverResult::Failed;
}

void DSingleInstance::SetTaskHandler(DHandOverListenerXp::TaskHandler handler) {
  listener_.SetTaskHandler(std::move(handler));
}

void DSingleInstance::Release() {
  listener_.Close();
  lock_.Release();
}

}  // namespace Zell
