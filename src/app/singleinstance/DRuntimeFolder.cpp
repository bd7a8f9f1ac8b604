/*
 * Picks a folder that is closed to other users and turns identifiers into file names for use in
 * it. Candidates are tried in order, and even a folder made by this call passes the same ownership
 * and mode check before its path is returned. No state is kept between calls.
 */
#include "app/singleinstance/DRuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "core/util/Log.h"

namespace Zell {

std::string DRuntimeFolder::Resolve() {
  const uid_t uid = geteuid();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime, uid)) return runtime;
  if (runtime && runtime[0]) Log("runtime folder %s is not private to this user; not used", runtime);

  const char* temporary = std::getenv("TMPDIR");
  std::string base = (temporary && temporary[0] == '/') ? temporary : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/tavrel-" + std::to_string(uid);
  if (!EnsurePrivateFolder(folder, uid)) {
    Log("no private runtime folder available at %s", folder.c_str());
    return std::string();
  }
  return folder;
}

bool DRuntimeFolder::IsPrivateFolder(const std::string& path, uid_t uid) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  // Mode 0750 leaves 050 under the mask and is refused, while 0700 leaves 0 and passes. A link
  // fails S_ISDIR because lstat reports the link itself.
  return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 077) == 0;
}

bool DRuntimeFolder::EnsurePrivateFolder(const std::string& path, uid_t uid) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    Log("failed to create runtime folder %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // An existing folder is never loosened or taken over: someone else may have planted it.
  return IsPrivateFolder(path, uid);
}

std::string DRuntimeFolder::FileNameFor(const std::string& identifier) {
  std::string name;
  // Starts true so that an empty identifier also gets the underscore: "" becomes "_", ".." becomes
  // "_.." and "a/b" becomes "a_b".
  bool onlyDots = true;
  for (char c : identifier) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    name += plain ? c : '_';
    if (c != '.') onlyDots = false;
  }
  if (onlyDots) name.insert(name.begin(), '_');
  return name;
}

}  // namespace Zell
