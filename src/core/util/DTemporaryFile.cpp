#include "core/util/DTemporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "core/util/DPath.h"
#include "core/util/RetryOnInterrupt.h"

namespace Zell {
namespace {

constexpr const char* kMarker = ".tavrel-tmp-";
constexpr size_t kRandomLength = 6;  // what mkostemp replaces

// The temporary's name without its random part: "." + the destination's name, shortened so that the
// whole name stays within the longest file name the system takes, + the marker.
std::string NamePrefix(const std::string& destination) {
  const size_t room = NAME_MAX - 1 - std::strlen(kMarker) - kRandomLength;
  return "." + DPath::Filename(destination).substr(0, room) + kMarker;
}

std::string FolderOf(const std::string& destination) {
  const size_t slash = destination.rfind(DPath::kSeparator);
  return slash == std::string::npos ? std::string(".") : destination.substr(0, slash + 1);
}

bool Usable(const std::string& destination) {
  return !destination.empty() && destination.back() != DPath::kSeparator && DPath::Filename(destination) != "." &&
         DPath::Filename(destination) != "..";
}

// Removes the entry when it is a leftover no live writer holds: a regular file of this user, old
// enough, which we can lock. The checks are made on the opened file and the name is removed only
// while it still names that file.
bool RemoveIfLeftover(int folder, const char* name, time_t now) {
  const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened {};
  struct stat named {};
  if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
      now - opened.st_mtime >= DTemporaryFile::kLeftoverAge &&
      RetryOnInterrupt([fd] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0 &&
      fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino) {
    removed = unlinkat(folder, name, 0) == 0;
  }
  close(fd);
  return removed;
}

// The process's umask, read without changing it (umask(2) can only be read by setting it).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

}  // namespace

DTemporaryFile::DTemporaryFile(const std::string& destination) : destination_(destination) {
  if (!Usable(destination)) {
    errno = EINVAL;
    return;
  }
  std::string pattern = FolderOf(destination) + NamePrefix(destination) + std::string(kRandomLength, 'X');
  // mkostemp creates the file new (O_CREAT | O_EXCL) with mode 0600.
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return;
  path_ = pattern;
  fd_ = fd;
  // Held until the writer is done, so that a clean-up never takes a live writer's file.
  if (RetryOnInterrupt([fd] { return flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
    const int error = errno;
    Discard();
    errno = error;
  }
}

DTemporaryFile::~DTemporaryFile() { Discard(); }

void DTemporaryFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool DTemporaryFile::Commit(Access access) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  bool ok = access == Access::kOwnerOnly || fchmod(fd_, 0666 & ~CurrentUmask()) == 0;
  if (ok) ok = fsync(fd_) == 0;
  // Closed before the rename, so that the destination appears complete and closed in one step. The
  // lock goes with it; the file is too young for a clean-up to take.
  if (close(fd_) != 0) ok = false;
  fd_ = -1;
  if (ok) ok = rename(path_.c_str(), destination_.c_str()) == 0;
  const int error = errno;
  if (ok)
    path_.clear();
  else
    Discard();
  errno = error;
  return ok;
}

void DTemporaryFile::Discard() {
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
  Close();
}

bool DTemporaryFile::IsTemporaryName(const std::string& destination, const std::string& name) {
  if (!Usable(destination)) return false;
  const std::string prefix = NamePrefix(destination);
  if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

int DTemporaryFile::RemoveLeftovers(const std::string& destination) {
  if (!Usable(destination)) return 0;
  DIR* directory = opendir(FolderOf(destination).c_str());
  if (directory == nullptr) return 0;
  const time_t now = time(nullptr);
  int removed = 0;
  while (const dirent* entry = readdir(directory)) {
    if (IsTemporaryName(destination, entry->d_name) && RemoveIfLeftover(dirfd(directory), entry->d_name, now))
      ++removed;
  }
  closedir(directory);
  return removed;
}

}  // namespace Zell
