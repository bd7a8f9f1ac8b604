#pragma once
// A tmpfs of a few pages mounted on a fresh folder for the life of the object, so that a test can
// fill the disk. Mounting needs root (or a mount namespace of one's own); where it is refused,
// Refusal says why and the test skips.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/TemporaryFolder.h"

namespace tavrel::test {

class SmallTmpfs {
 public:
  explicit SmallTmpfs(size_t bytes) {
    if (folder_.Path().empty()) {
      refusal_ = "no folder to mount on";
      return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tavrel-test", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      refusal_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
  }
  ~SmallTmpfs() {
    // Detached, so that a file a failed test left open does not keep it mounted.
    if (refusal_.empty()) ::umount2(folder_.Path().c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  // "" once mounted.
  const std::string& Refusal() const { return refusal_; }
  std::string At(const std::string& relative) const { return folder_.At(relative); }

 private:
  TemporaryFolder folder_{"tavrel-full"};
  std::string refusal_;
};

}  // namespace tavrel::test
