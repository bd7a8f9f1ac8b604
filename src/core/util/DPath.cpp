#include "core/util/DPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <QStandardPaths>
#include <QString>

#include "core/util/DTemporaryFile.h"
#include "core/util/DTime.h"
#include "core/util/Log.h"
#include "core/util/RetryOnInterrupt.h"

namespace Zell {
namespace {

// Position of the dot that starts the extension: the last dot of the last component, unless it is
// that component's first character. npos when the path has no extension.
size_t ExtensionDot(const std::string& path) {
  const size_t separator = path.rfind(DPath::kSeparator);
  const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) return std::string::npos;
  return dot;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string DateString(const std::string& path, bool modification) {
  struct statx status {};
  if (path.empty() || statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_CTIME | STATX_BTIME, &status) != 0)
    return {};
  // The file's birth where its file system keeps one, else the last change of its status.
  long long seconds = status.stx_ctime.tv_sec;
  if (modification)
    seconds = status.stx_mtime.tv_sec;
  else if (status.stx_mask & STATX_BTIME)
    seconds = status.stx_btime.tv_sec;
  return DTime::AsFullDateAndTimeString(seconds);
}

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == DPath::kSeparator) path.pop_back();
  return path;
}

std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result(resolved);
  free(resolved);
  return result;
}

}  // namespace

bool DPath::IsProtectedFromRemoval(const std::string& path) {
  if (path.empty()) return true;
  const std::string absolute = WithoutTrailingSeparators(AbsolutePath(path));
  const std::string home = WithoutTrailingSeparators(UserHomeFolder());
  if (absolute.empty() || absolute == "/" || (!home.empty() && absolute == home)) return true;
  const std::string real = RealPath(path);
  if (real == "/") return true;
  return !real.empty() && !home.empty() && real == RealPath(home);
}

namespace {

bool IsDirectoryEntry(int folder, const dirent* entry) {
  if (entry->d_type == DT_DIR) return true;
  if (entry->d_type != DT_UNKNOWN) return false;
  struct stat status {};
  return fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

// One folder of a tree being removed: its name in the folder above, its identity (to check the way
// back up) and the subfolders still to enter.
struct RemovalLevel {
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
  std::vector<std::string> folders;
};

// Removes every entry of the open folder that is not a folder and lists the subfolders in folders.
// Listed first, removed after: removing entries while reading the folder may skip some.
bool RemoveFilesAt(int fd, std::vector<std::string>& folders) {
  const int listing = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  DIR* folder = listing < 0 ? nullptr : fdopendir(listing);
  if (folder == nullptr) {
    if (listing >= 0) close(listing);
    return false;
  }
  std::vector<std::string> files;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    (IsDirectoryEntry(fd, entry) ? folders : files).push_back(name);
  }
  closedir(folder);
  bool ok = true;
  for (const std::string& name : files) {
    if (unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) ok = false;
  }
  return ok;
}

std::string LevelPath(const std::string& root, const std::vector<RemovalLevel>& levels, const std::string& name) {
  std::string path = root;
  for (size_t i = 1; i < levels.size(); ++i) path += "/" + levels[i].name;
  return path + "/" + name;
}

// Removes the folder tree at path, which the caller found to be a folder, depth levels below the
// call's start. The walk holds one open folder at a time, so the tree's depth is not bounded by the
// limit of open files: it goes down by opening a subfolder relative to the open one (O_NOFOLLOW, so
// a link is removed itself and a folder swapped for a link is not followed) and back up through
// "..", checked against the identity it recorded on the way down.
bool RemoveTree(const std::string& path, int depth) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    if (errno == ENOTDIR || errno == ELOOP) return unlink(path.c_str()) == 0 || errno == ENOENT;
    Log("Failed to remove folder: %s (%s)", path.c_str(), std::strerror(errno));
    return false;
  }
  std::vector<RemovalLevel> levels(1);
  struct stat status {};
  bool ok = fstat(fd, &status) == 0;
  levels.back().device = status.st_dev;
  levels.back().inode = status.st_ino;
  if (ok) ok = RemoveFilesAt(fd, levels.back().folders);
  for (;;) {
    RemovalLevel& level = levels.back();
    // After the first failure no further subfolder is entered.
    if (ok && !level.folders.empty()) {
      const std::string name = std::move(level.folders.back());
      level.folders.pop_back();
      if (depth + static_cast<long>(levels.size()) > DPath::kMaxRemoveDepth) {
        Log("Refusing to remove folder deeper than %d levels: %s", DPath::kMaxRemoveDepth,
            LevelPath(path, levels, name).c_str());
        ok = false;
        continue;
      }
      const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        if (errno == ENOENT) continue;
        if (errno == ENOTDIR || errno == ELOOP) {
          if (unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) ok = false;
          continue;
        }
        ok = false;
        continue;
      }
      if (fstat(child, &status) != 0) {
        close(child);
        ok = false;
        continue;
      }
      levels.push_back({name, status.st_dev, status.st_ino, {}});
      close(fd);
      fd = child;
      if (!RemoveFilesAt(fd, levels.back().folders)) ok = false;
      continue;
    }
    if (levels.size() == 1) break;
    const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = parent;
    const std::string name = std::move(levels.back().name);
    levels.pop_back();
    if (parent < 0 || fstat(parent, &status) != 0 || status.st_dev != levels.back().device ||
        status.st_ino != levels.back().inode) {
      // The tree was moved while we worked: what is above now is not ours to touch.
      Log("Folder moved during its removal: %s", path.c_str());
      if (parent >= 0) close(parent);
      return false;
    }
    if (ok && unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) ok = false;
  }
  close(fd);
  if (ok && (rmdir(path.c_str()) == 0 || errno == ENOENT)) return true;
  Log("Failed to remove folder: %s", path.c_str());
  return false;
}

bool IsPrivateFolder(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid() &&
         (status.st_mode & 077) == 0;
}

// The per-user folder under $XDG_RUNTIME_DIR, which the session makes private to the user.
std::string RuntimeTemporaryFolder() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/' || !IsPrivateFolder(runtime)) return {};
  const std::string folder = WithoutTrailingSeparators(runtime) + "/tavrel";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid()) return {};
  if ((status.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return {};
  return folder + "/";
}

// A folder of this process under the shared temporary folder, made by mkdtemp (mode 0700, a name no
// other user can predict) and removed when the process that made it exits.
class ProcessTemporaryFolder {
 public:
  ProcessTemporaryFolder() : owner_(getpid()) {
    const char* base = getenv("TMPDIR");
    std::string root = base != nullptr && base[0] == '/' && DPath::IsFolder(base) ? base : "/tmp";
    std::string pattern = WithoutTrailingSeparators(root) + "/tavrel-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern + "/";
  }
  ~ProcessTemporaryFolder() {
    if (!path_.empty() && getpid() == owner_) DPath::RemoveFolderRecursively(path_);
  }
  ProcessTemporaryFolder(const ProcessTemporaryFolder&) = delete;
  ProcessTemporaryFolder& operator=(const ProcessTemporaryFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  pid_t owner_;
  std::string path_;
};

std::string StandardFolder(QStandardPaths::StandardLocation location) {
  return WithoutTrailingSeparators(QStandardPaths::writableLocation(location).toStdString());
}

}  // namespace

std::string DPath::Combine(const std::string& folder, const std::string& name) {
  // An empty folder gives the name alone, not a path from the root.
  if (folder.empty()) return name;
  if (folder.back() == kSeparator) return folder + name;
  return folder + kSeparator + name;
}

std::string DPath::Folder(const std::string& path) {
  const size_t separator = path.rfind(kSeparator);
  if (separator == std::string::npos) return {};
  if (separator == 0) return "/";  // the folder of "/a" is the root, not ""
  return path.substr(0, separator);
}

std::string DPath::Filename(const std::string& path) {
  const size_t separator = path.rfind(kSeparator);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string DPath::Extension(const std::string& path) {
  const size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string DPath::PathWithoutExtension(const std::string& path) {
  const size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string DPath::FilenameWithoutExtension(const std::string& path) { return PathWithoutExtension(Filename(path)); }

std::string DPath::ChangeExtension(const std::string& path, const std::string& extension) {
  std::string result = PathWithoutExtension(path);
  if (extension.empty() || extension == ".") return result;
  if (extension.front() != '.') result += '.';
  return result + extension;
}

bool DPath::HasExtension(const std::string& path, const std::string& extension) {
  const size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) return false;
  const size_t length = path.size() - dot - 1;
  if (length != extension.size()) return false;
  for (size_t i = 0; i < length; ++i)
    if (AsciiLower(path[dot + 1 + i]) != AsciiLower(extension[i])) return false;
  return true;
}

bool DPath::Exists(const std::string& path) {
  struct stat status {};
  return !path.empty() && stat(path.c_str(), &status) == 0;
}

bool DPath::IsFolder(const std::string& path, bool& valid) {
  if (!Exists(path)) {
    valid = true;
    return false;
  }
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    valid = false;
    return false;
  }
  valid = true;
  return S_ISDIR(status.st_mode);
}

bool DPath::IsFolder(const std::string& path) {
  bool valid = false;
  return IsFolder(path, valid);
}

bool DPath::CreateFolder(const std::string& path) {
  if (!path.empty()) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (IsFolder(path)) return true;
  }
  Log("Failed to create folder: %s", path.c_str());
  return false;
}

bool DPath::CreatePlaceholderFile(const std::string& path) {
  const int fd = path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log("failed to create placeholder file: %s", path.c_str());
    return false;
  }
  close(fd);
  return true;
}

bool DPath::WriteFileAtomically(const std::string& path, const std::string& data) {
  DTemporaryFile temporary(path);
  if (!temporary.IsOpen()) return false;
  if (!WriteAll(temporary.Descriptor(), data.data(), data.size())) return false;
  return temporary.Commit();
}

std::int64_t DPath::FileSize(const std::string& path) {
  const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Log("Unable to get file size due to error: %d", path.empty() ? ENOENT : errno);
    return 0;
  }
  struct stat status {};
  const bool ok = fstat(fd, &status) == 0;
  close(fd);
  if (ok && S_ISDIR(status.st_mode)) {
    Log("Unable to get file size due to error: %d", EISDIR);
    return 0;
  }
  return ok ? static_cast<std::int64_t>(status.st_size) : 0;
}

std::vector<std::string> DPath::ContentsOfFolder(const std::string& folder) {
  std::vector<std::string> contents;
  DIR* directory = folder.empty() ? nullptr : opendir(folder.c_str());
  if (directory == nullptr) return contents;
  while (const dirent* entry = readdir(directory)) contents.push_back(Combine(folder, entry->d_name));
  closedir(directory);
  return contents;
}

bool DPath::RemoveFile(const std::string& path) {
  if (path.empty()) return true;
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR;
  if (S_ISDIR(status.st_mode)) return false;
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool DPath::RemoveFolder(const std::string& path) {
  if (path.empty()) return true;
  rmdir(path.c_str());
  struct stat status {};
  return lstat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool DPath::RemoveFolderRecursively(const std::string& path, int depth) {
  if (depth > kMaxRemoveDepth) return false;
  if (path.empty() || IsProtectedFromRemoval(path)) {
    Log("Refusing to remove folder: %s", path.c_str());
    return false;
  }
  const std::string folder = WithoutTrailingSeparators(path);
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR;
  // A link at the path is removed itself; its target stays. A file is not a folder to remove.
  if (S_ISLNK(status.st_mode)) return unlink(folder.c_str()) == 0 || errno == ENOENT;
  if (!S_ISDIR(status.st_mode)) return false;
  return RemoveTree(folder, depth);
}

std::string DPath::AbsolutePath(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return {};
  return absolute.lexically_normal().string();
}

std::string DPath::CreationDateString(const std::string& path) { return DateString(path, false); }

std::string DPath::ModificationDateString(const std::string& path) { return DateString(path, true); }

std::string DPath::UserTemporaryFolder() {
  static const std::string runtime = RuntimeTemporaryFolder();
  if (!runtime.empty()) return runtime;
  static const ProcessTemporaryFolder process;
  return process.Path();
}

std::string DPath::UserDesktopFolder() { return StandardFolder(QStandardPaths::DesktopLocation); }
std::string DPath::UserDocumentsFolder() { return StandardFolder(QStandardPaths::DocumentsLocation); }
std::string DPath::UserVideosFolder() { return StandardFolder(QStandardPaths::MoviesLocation); }
std::string DPath::UserMusicFolder() { return StandardFolder(QStandardPaths::MusicLocation); }
std::string DPath::UserPicturesFolder() { return StandardFolder(QStandardPaths::PicturesLocation); }

std::string DPath::UserHomeFolder() {
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] == '/') return WithoutTrailingSeparators(home);
  passwd entry{};
  passwd* result = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr)
    return WithoutTrailingSeparators(result->pw_dir);
  return {};
}

}  // namespace Zell
