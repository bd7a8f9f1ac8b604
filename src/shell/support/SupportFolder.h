#pragma once
// A folder the support documents are written into, held open by its descriptor. A folder made here
// is opened without following a link at its name, so a link planted there is refused rather than
// written through; every file goes in through the descriptor under a new temporary name (created
// exclusively, never through a link) and is renamed over its own name, so a link or file planted at
// that name is replaced, never followed. Move-only; one thread at a time.

#include <string>

#include "core/values/DError.h"

class SupportFolder {
 public:
  SupportFolder() = default;
  ~SupportFolder();
  SupportFolder(SupportFolder&& other) noexcept;
  SupportFolder& operator=(SupportFolder&& other) noexcept;
  SupportFolder(const SupportFolder&) = delete;
  SupportFolder& operator=(const SupportFolder&) = delete;

  // A new folder of ours inside parent (mkdtemp: mode 0700, a name no one had), its name the prefix
  // and six random characters.
  static SupportFolder CreateUnique(const std::string& parent, const std::string& prefix, Zell::DError& error);
  // The user's own folder at the path (itself possibly a link, as a desktop may be), made with its
  // parents when it is missing.
  static SupportFolder OpenUsersFolder(const std::string& path, Zell::DError& error);
  // The folder of that name inside this one, made (mode 0700) when missing; a link or anything but
  // a folder at the name fails.
  SupportFolder Subfolder(const std::string& name, Zell::DError& error) const;

  bool IsOpen() const { return fd_ >= 0; }
  // The folder's path as the user sees it.
  const std::string& Path() const { return path_; }

  // Writes the bytes as the file of that name, replacing what was there.
  Zell::DError WriteFile(const std::string& name, const std::string& bytes) const;
  // Copies the file at source as the file of that name, replacing what was there.
  Zell::DError CopyFile(const std::string& name, const std::string& source) const;

 private:
  SupportFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // The name inside the folder through its descriptor: never resolved along the folder's path again.
  std::string Through(const std::string& name) const;

  int fd_ = -1;
  std::string path_;
};
