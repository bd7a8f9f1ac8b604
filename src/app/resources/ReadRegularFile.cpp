/*
 * The path is opened first and the open descriptor examined afterwards, so the type check and the
 * reads concern the same file even if the path is replaced in between.
 */
#include "app/resources/ReadRegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/RetryOnInterrupt.h"

namespace Zell {

bool ReadRegularFile(const std::string& path, std::string& contents) {
  // Non-blocking, so that opening a named pipe does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string result;
  // Only saves reallocations: a regular file that reports size 0, as those under /proc do, is
  // still read to its end below.
  if (status.st_size > 0) result.reserve(static_cast<size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t count = RetryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
    if (count < 0) {
      ::close(fd);
      return false;
    }
    if (count == 0) break;
    result.append(buffer, static_cast<size_t>(count));
  }
  ::close(fd);
  contents = std::move(result);
  return true;
}

}  // namespace Zell
