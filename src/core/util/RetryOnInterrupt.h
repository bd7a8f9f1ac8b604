#pragma once
// System calls that a signal may interrupt: the one place that retries them on EINTR, and the write
// loop built on it. Any thread.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace Zell {

// Calls the system call again while it fails with EINTR; returns its first other result, with errno
// as that call left it.
template <typename Call>
auto RetryOnInterrupt(Call&& call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// Hands all size bytes to write(data, count), a write(2) or send(2) returning the bytes it took,
// again after interrupted and short writes. False when a call fails (errno says why) or takes none.
template <typename Write>
bool WriteAll(const char* data, std::size_t size, Write&& write) {
  while (size > 0) {
    const ssize_t written = RetryOnInterrupt([&] { return write(data, size); });
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// WriteAll through write(2) on the descriptor.
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace Zell
