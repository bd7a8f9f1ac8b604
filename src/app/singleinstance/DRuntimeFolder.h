#pragma once
// The user's private runtime folder, where the instance lock and the hand-over socket live.
// $XDG_RUNTIME_DIR when it is a folder owned by this user and closed to others; otherwise a folder
// "tavrel-<uid>" under $TMPDIR (or /tmp) that is created with mode 0700 and checked before use.
// Any thread; reads the environment at each call.

#include <string>

#include <sys/types.h>

namespace Zell {

class DRuntimeFolder {
 public:
  // The folder path, or "" when no safe folder can be had (logged).
  static std::string Resolve();
  // True when `path` is a real folder (not a link) owned by `uid` with no group or other access.
  static bool IsPrivateFolder(const std::string& path, uid_t uid);
  // Creates the folder with mode 0700 when missing, then checks it as IsPrivateFolder does.
  static bool EnsurePrivateFolder(const std::string& path, uid_t uid);
  // An identifier made safe for a file name: characters other than letters, digits, '.', '-' and
  // '_' become '_', and a name of dots only gets a leading '_'.
  static std::string FileNameFor(const std::string& identifier);
};

}  // namespace Zell
