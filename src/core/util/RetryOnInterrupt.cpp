/*
 * Applies the generic write loop to a file descriptor, with write(2) as the repeated call.
 */
#include "core/util/RetryOnInterrupt.h"

#include <unistd.h>

namespace Zell {

bool WriteAll(int fd, const void* data, std::size_t size) {
  return WriteAll(static_cast<const char*>(data), size,
                  [fd](const char* bytes, std::size_t count) { return ::write(fd, bytes, count); });
}

}  // namespace Zell
