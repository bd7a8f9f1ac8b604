#include "app/workspace/DFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Copies source to a new temporary file beside destination, then renames it over destination.
// The temporary file is removed on every failure; "" on success, else the failure text.
std::string CopyThroughTemporary(const std::string& source, const std::string& destination) {
  FileDescriptor in;
  in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) return ErrorText(errno);
  struct stat sourceStatus {};
  if (::fstat(in.fd, &sourceStatus) != 0) return ErrorText(errno);

  DTemporaryFile out(destination);
  if (!out.IsOpen()) return ErrorText(errno);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = RetryOnInterrupt([&] { return ::read(in.fd, buffer.data(), buffer.size()); });
    if (got < 0) return ErrorText(errno);
    if (got == 0) break;
    if (!WriteAll(out.Descriptor(), buffer.data(), static_cast<size_t>(got))) return ErrorText(errno);
  }
  // The copy keeps the source's permission bits, as a file copy does.
  if (::fchmod(out.Descriptor(), sourceStatus.st_mode & 07777) != 0) return ErrorText(errno);
  if (!out.Commit()) return ErrorText(errno);
  return {};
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
  const std::string failure = CopyThroughTemporary(source, destination);
  return failure.empty() ? Dok : DError(failure);
}

DError DFile::MoveTo(std::string destination) {
  const std::string source = path_();
  DError result = Dok;
  if (Precheck(source, destination, result)) return result;
  if (::rename(source.c_str(), destination.c_str()) == 0) return Dok;
  if (errno != EXDEV) return DError(ErrorText(errno));
  // Another file system: copy that way, then remove the source.
  const std::string failure = CopyThroughTemporary(source, destination);
  if (!failure.empty()) return DError(failure);
  if (::unlink(source.c_str()) != 0) return DError(ErrorText(errno));
  return Dok;
}

}  // namespace Zell
