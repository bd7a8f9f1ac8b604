#pragma once
// The per-user, per-application instance lock: an advisory lock (flock) on "<identifier>.lock" in
// the runtime folder. The kernel drops the lock when its holder dies, so a killed first instance
// never blocks later launches; the file itself is left in place. One thread at a time.

#include <string>

namespace Zell {

class DInstanceLock {
 public:
  enum class Result {
    Acquired,  // this instance is the first
    Held,      // another instance holds the lock
    Failed,    // the lock could not be tried (logged)
  };

  DInstanceLock() = default;
  ~DInstanceLock();
  DInstanceLock(const DInstanceLock&) = delete;
  DInstanceLock& operator=(const DInstanceLock&) = delete;

  // Opens (creating with mode 0600) and tries the lock without waiting. A handle already holding it
  // releases it first.
  Result Acquire(const std::string& path);
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace Zell
