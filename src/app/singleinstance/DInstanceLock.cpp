#include "app/singleinstance/DInstanceLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/util/Log.h"
#include "core/util/RetryOnInterrupt.h"

namespace Zell {

DInstanceLock::~DInstanceLock() { Release(); }

DInstanceLock::Result DInstanceLock::Acquire(const std::string& path) {
  Release();
  // O_NOFOLLOW: a link planted in place of the lock file is refused, not followed.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Log("failed to open instance lock %s: %s", path.c_str(), std::strerror(errno));
    return Result::Failed;
  }
  if (RetryOnInterrupt([fd] { return flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return Result::Held;
    Log("failed to lock instance lock %s: %s", path.c_str(), std::strerror(error));
    return Result::Failed;
  }
  fd_ = fd;
  return Result::Acquired;
}

void DInstanceLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

}  // namespace Zell
