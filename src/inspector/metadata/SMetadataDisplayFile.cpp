/*
 * Stores a metadata item's text where a browser can open it. Write checks the name, gets a folder
 * from Folder, converts the line ends and commits the file. Folder turns to MadeRunFolder when the
 * runtime folder cannot serve, and that path is shared through one static string without a lock.
 */
#include "inspector/metadata/SMetadataDisplayFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/singleinstance/DRuntimeFolder.h"
#include "core/util/DPath.h"
#include "core/util/DTemporaryFile.h"
#include "core/util/Log.h"
#include "core/util/RetryOnInterrupt.h"

namespace {

// Made once per run when the runtime folder offers none; kept for the next display.
std::string& RunFolder() {
  static std::string folder;
  return folder;
}

std::string MadeRunFolder() {
  std::string& folder = RunFolder();
  // The kept path is checked at each use, since the folder may have been removed or changed in the
  // meantime; a failed check leads to a new one.
  if (!folder.empty() && Zell::DRuntimeFolder::IsPrivateFolder(folder, geteuid())) return folder;
  // Only an absolute TMPDIR is taken; an unset, empty or relative one gives "/tmp".
  const char* temporary = std::getenv("TMPDIR");
  // mkdtemp overwrites the X's in place, so the pattern must be a modifiable string and afterwards
  // holds the real path.
  std::string pattern = std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") + "/tavrel-metadata-XXXXXX";
  // mkdtemp makes a new folder of mode 0700 under a name nobody could have planted.
  folder = mkdtemp(pattern.data()) ? pattern : std::string();
  if (folder.empty()) Zell::Log("no private folder for metadata files: %s", std::strerror(errno));
  return folder;
}

}  // namespace

std::string SMetadataDisplayFile::Folder() {
  const std::string runtime = Zell::DRuntimeFolder::Resolve();
  if (!runtime.empty()) {
    const std::string folder = Zell::DPath::Combine(runtime, kFolderName);
    if (Zell::DRuntimeFolder::EnsurePrivateFolder(folder, geteuid())) return folder;
    Zell::Log("metadata folder %s is not private to this user; not used", folder.c_str());
  }
  return MadeRunFolder();
}

std::string SMetadataDisplayFile::WithCrLf(const std::string& text) {
  std::string result;
  // This leaves room for one added byte per 16; text with shorter lines merely makes the string
  // grow.
  result.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

std::string SMetadataDisplayFile::Write(const std::string& fileName, const std::string& text) {
  // The name is joined to the folder, so a slash or ".." could lead out of it, and "." or an empty
  // name would mean the folder itself.
  if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos) return {};
  const std::string folder = Folder();
  if (folder.empty()) return {};
  const std::string path = Zell::DPath::Combine(folder, fileName);
  Zell::DTemporaryFile file(path);
  const std::string bytes = WithCrLf(text);
  const int fd = file.Descriptor();
  // The chain stops at the first failure: nothing is written without an open file, and Commit
  // comes after a complete write, so a partial text does not replace the earlier file.
  if (!file.IsOpen() ||
      !Zell::WriteAll(bytes.data(), bytes.size(),
                      [fd](const char* data, size_t size) { return write(fd, data, size); }) ||
      !file.Commit(Zell::DTemporaryFile::Access::kOwnerOnly)) {
    Zell::Log("failed to write metadata file %s: %s", path.c_str(), std::strerror(errno));
    return {};
  }
  return path;
}
