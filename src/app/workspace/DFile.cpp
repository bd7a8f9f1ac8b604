#include "app/workspace/DFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/util/DTemporaryFile.h"
#include "core/util/RetryOnInterrupt.h"

namespace Zell {
namespace {

namespace fs = std::filesystem;

std::string ErrorText(int error) { return std::strerror(error); }

// Closes a descriptor at the end of its scope.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens the source for reading without waiting and keeps it only when the descriptor is a regular
// file's: a pipe or a device put at the path after it was checked would hold the open, or the copy,
// for ever. -1 with errno set otherwise (EINVAL for another kind of file).
int OpenRegularSource(const std::string& source, struct stat& status) {
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  int error = 0;
  if (::fstat(fd, &status) != 0)
    error = errno;
  else if (!S_ISREG(status.st_mode))
    error = EINVAL;
  else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    error = errno;
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

// Copies source to a new temporary file beside destination, then renames it over destination: as
// many bytes as the source held when it was opened, so that a file growing meanwhile ends too. The
// temporary file is removed on every failure.
DError CopyThroughTemporary(const std::string& source, const std::string& destination) {
  FileDescriptor in;
  struct stat sourceStatus {};
  in.fd = OpenRegularSource(source, sourceStatus);
  if (in.fd < 0) return errno == EINVAL ? DError(DFileXp::kSourceMissing) : DError(ErrorText(errno));

  DTemporaryFile out(destination);
  if (!out.IsOpen()) return DError(ErrorText(errno));
  std::vector<char> buffer(1 << 16);
  for (off_t left = sourceStatus.st_size; left > 0;) {
    const size_t want = static_cast<size_t>(std::min<off_t>(left, static_cast<off_t>(buffer.size())));
    const ssize_t got = RetryOnInterrupt([&] { return ::read(in.fd, buffer.data(), want); });
    if (got < 0) return DError(ErrorText(errno));
    if (got == 0) break;
    if (!WriteAll(out.Descriptor(), buffer.data(), static_cast<size_t>(got))) return DError(ErrorText(errno));
    left -= got;
  }
  // The copy keeps the source's permission bits, as a file copy does.
  if (::fchmod(out.Descriptor(), sourceStatus.st_mode & 07777) != 0) return DError(ErrorText(errno));
  if (!out.Commit()) return DError(ErrorText(errno));
  return Dok;
}

// The checks shared by copy and move; true when there is nothing to do (result set to Dok) or the
// operation must stop (result set to the error).
bool Precheck(const std::string& source, const std::string& destination, DError& result) {
  if (source == destination) {
    result = Dok;
    return true;
  }
  std::error_code error;
  if (!fs::is_regular_file(source, error)) {
    result = DError(DFileXp::kSourceMissing);
    return true;
  }
  // Another spelling of the same file: copying it onto itself would truncate it.
  if (fs::equivalent(source, destination, error) && !error) {
    result = Dok;
    return true;
  }
  return false;
}

}  // namespace

DError DFile::CopyTo(std::string destination) {
  const std::string source = path_();
  DError result = Dok;
  if (Precheck(source, destination, result)) return result;
  return CopyThroughTemporary(source, destination);
}

DError DFile::MoveTo(std::string destination) {
  const std::string source = path_();
  DError result = Dok;
  if (Precheck(source, destination, result)) return result;
  if (::rename(source.c_str(), destination.c_str()) == 0) return Dok;
  if (errno != EXDEV) return DError(ErrorText(errno));
  // Another file system: copy that way, then remove the source.
  const DError copied = CopyThroughTemporary(source, destination);
  if (copied.Type() != DError::kNoError) return copied;
  if (::unlink(source.c_str()) != 0) return DError(ErrorText(errno));
  return Dok;
}

}  // namespace Zell
