/*
 * Makes or opens a folder, then does all later work through the descriptor it holds, so that
 * moving or replacing something along the folder's path does not redirect a write. The makers
 * return a closed object and fill error on failure; on success they leave error untouched, so
 * IsOpen is the test. Subfolder, WriteFile and CopyFile refuse a closed folder or a name of more
 * than one path component with EINVAL before touching the disk.
 */
#include "SupportFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/workspace/DFile.h"
#include "core/object/DCreate.h"
#include "core/util/DPath.h"
#include "core/util/DTemporaryFile.h"
#include "core/util/RetryOnInterrupt.h"

namespace {

Zell::DError SystemError(int error) { return Zell::DError(std::strerror(error)); }

// A name of one entry inside a folder: no separator, not "." or "..".
bool IsEntryName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

SupportFolder::~SupportFolder() {
  if (fd_ >= 0) ::close(fd_);
}

SupportFolder::SupportFolder(SupportFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

SupportFolder& SupportFolder::operator=(SupportFolder&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

SupportFolder SupportFolder::CreateUnique(const std::string& parent, const std::string& prefix, Zell::DError& error) {
  std::string pattern = Zell::DPath::Combine(parent, prefix + "XXXXXX");
  // mkdtemp fills in the X's of pattern itself, so pattern is the real path from here on. An empty
  // parent stops before that call and has no errno of its own, hence ENOENT.
  if (parent.empty() || ::mkdtemp(pattern.data()) == nullptr) {
    error = SystemError(parent.empty() ? ENOENT : errno);
    return {};
  }
  const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError(errno);
    return {};
  }
  return SupportFolder(fd, pattern);
}

SupportFolder SupportFolder::OpenUsersFolder(const std::string& path, Zell::DError& error) {
  if (path.empty() || path.front() != '/') {
    error = SystemError(ENOENT);
    return {};
  }
  // The result is not looked at: if the folder is still missing, the open below fails and gives
  // the error.
  if (!Zell::DPath::IsFolder(path)) Zell::DPath::CreateFolder(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError(errno);
    return {};
  }
  return SupportFolder(fd, path);
}

SupportFolder SupportFolder::Subfolder(const std::string& name, Zell::DError& error) const {
  if (!IsOpen() || !IsEntryName(name)) {
    error = SystemError(EINVAL);
    return {};
  }
  // An existing folder is taken as it is; anything else at the name makes the open below fail.
  if (::mkdirat(fd_, name.c_str(), 0700) != 0 && errno != EEXIST) {
    error = SystemError(errno);
    return {};
  }
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError(errno);
    return {};
  }
  return SupportFolder(fd, Zell::DPath::Combine(path_, name));
}

std::string SupportFolder::Through(const std::string& name) const {
  // Descriptor 7 and "a.txt" give "/proc/self/fd/7/a.txt", which Linux resolves from the open
  // folder itself. The path holds only in this process and while fd_ stays open.
  return "/proc/self/fd/" + std::to_string(fd_) + "/" + name;
}

Zell::DError SupportFolder::WriteFile(const std::string& name, const std::string& bytes) const {
  if (!IsOpen() || !IsEntryName(name)) return SystemError(EINVAL);
  Zell::DTemporaryFile file(Through(name));
  if (!file.IsOpen()) return SystemError(errno);
  // Commit runs only once all bytes are written. The error is built before file is destroyed, so
  // its cleanup cannot change the errno read here.
  if (!Zell::WriteAll(file.Descriptor(), bytes.data(), bytes.size()) || !file.Commit()) return SystemError(errno);
  return Zell::Dok;
}

Zell::DError SupportFolder::CopyFile(const std::string& name, const std::string& source) const {
  if (!IsOpen() || !IsEntryName(name)) return SystemError(EINVAL);
  // The copy is written beside its name and renamed over it, as WriteFile does.
  auto file = Zell::DCreate<Zell::DFile>();
  file->path_ = source;
  return file->CopyTo(Through(name));
}
