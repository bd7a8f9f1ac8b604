// The package writer's layout, names, folder and checksums.

#include "document/package/SiTunesStorePackager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/object/DCreate.h"
#include "core/properties/DPropertyT.h"
#include "core/util/DMD5.h"
#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "core/util/Log.h"
#include "core/util/RetryOnInterrupt.h"
#include "views/alert/DAlertXp.h"

namespace Tavrel {

namespace {

// The path with links and "." and ".." resolved as far as it exists; the text itself otherwise.
std::filesystem::path Canonical(const std::string& path) {
  std::error_code error;
  std::filesystem::path result = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  return error ? std::filesystem::path(path).lexically_normal() : result;
}

bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& folder) {
  auto f = folder.begin();
  auto i = inner.begin();
  for (; f != folder.end(); ++f, ++i) {
    if (f->empty()) continue;  // the trailing "" of a path ending in "/"
    if (i == inner.end() || *i != *f) return false;
  }
  return true;
}

// Reads until the buffer is full or the file ends; -1 on a read error.
ssize_t ReadChunk(int fd, unsigned char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = Zell::RetryOnInterrupt([&] { return read(fd, buffer + got, size - got); });
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // False when closing reports an error (a write that did not reach the file).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

SiTunesStorePackager::SiTunesStorePackager() = default;

SiTunesStorePackager::~SiTunesStorePackager() = default;

void SiTunesStorePackager::Initialize(const std::string& path) {
  InitializeWithSettings(path, Zell::DCreate<SiTunesStorePackageSettings>());
}

void SiTunesStorePackager::InitializeWithSettings(const std::string& path,
                                                  std::shared_ptr<SiTunesStorePackageSettings> newSettings) {
  settings = std::move(newSettings);
  SetPath(path);
  imageOptions_ = Zell::DCreate<Zell::DObject>();
  imageOptions_->SetDoubleForKeyPath("Quality", 1.0);
}

void SiTunesStorePackager::SetPath(const std::string& path) {
  path_ = path;
  const auto current = settings();
  // Without a path there is no name yet: an empty "MovieName" then follows the path chosen later.
  const std::string package = PackageName();
  if (current && current->movieName().empty() && !package.empty())
    current->movieName = Zell::DPath::ChangeExtension(package, "mov");
}

std::string SiTunesStorePackager::FileTypeName() const { return Zell::Localize("iTunes Store Package"); }

std::string SiTunesStorePackager::SanitizeVendorId(const std::string& text) {
  static const std::string kAllowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890_";
  std::string result = text;
  for (char& c : result)
    if (kAllowed.find(c) == std::string::npos) c = '_';
  const size_t first = result.find_first_not_of('_');
  result.erase(0, first == std::string::npos ? result.size() : first);
  while (result.size() < 6) result += '0';
  return result;
}

std::string SiTunesStorePackager::PackageName() const {
  if (path_.empty()) return std::string();
  return Zell::DPath::ChangeExtension(SanitizeVendorId(Zell::DPath::FilenameWithoutExtension(path_)), FileExtension());
}

std::string SiTunesStorePackager::VendorId() const { return Zell::DPath::PathWithoutExtension(PackageName()); }

std::string SiTunesStorePackager::PackageFolderPath() const {
  if (path_.empty()) return std::string();
  return Zell::DPath::Combine(Zell::DPath::Folder(path_), PackageName());
}

std::string SiTunesStorePackager::MovieFilePath() const {
  const auto current = settings();
  if (path_.empty() || !current || current->movieName().empty()) return std::string();
  std::string name = current->movieName();
  for (char& c : name)
    if (c == ' ') c = '_';
  // User text joined into a path: only its last component counts, so the movie stays in the folder.
  name = Zell::DPath::Filename(name);
  if (name.empty() || name == "." || name == "..") name = VendorId();
  return Zell::DPath::Combine(PackageFolderPath(), Zell::DPath::ChangeExtension(name, "mov"));
}

std::function<bool(std::string)> SiTunesStorePackager::NameValidator() {
  std::weak_ptr<SiTunesStorePackager> weak = As<SiTunesStorePackager>();
  return [weak](std::string path) {
    auto self = weak.lock();
    return self && self->ValidatePackagePath(path);
  };
}

bool SiTunesStorePackager::ValidatePackagePath(const std::string& path) {
  const std::string name = Zell::DPath::FilenameWithoutExtension(path);
  if (SanitizeVendorId(name) != name) {
    Zell::DAlertXp::ThrowInformationAlert(
        Zell::Localize("Invalid iTunes Store Package Name"),
        Zell::Localize("The name that you chose can not be used for an iTunes Store package."),
        Zell::Localize("Please choose a name that is at least six characters long and only contains alphanumeric "
                       "characters."));
    return false;
  }
  // The folder the package will take (and RemoveOldPackageFolder clear), whatever the chosen
  // path's extension.
  const std::string folder =
      Zell::DPath::Combine(Zell::DPath::Folder(path), Zell::DPath::ChangeExtension(name, FileExtension()));
  if (!Zell::DPath::IsFolder(folder)) return true;
  const std::string yes = Zell::Localize("Yes");
  bool replace = false;
  Zell::DAlertXp::ShowAlert(Zell::Localize("Replace iTunes Store Package"),
                            Zell::LocalizeFormat("'%1$s' already exists.", Zell::DPath::Filename(folder).c_str()),
                            Zell::Localize("Do you want to replace it?"), {yes, Zell::Localize("No")},
                            [&replace, yes](std::string answer) { replace = answer == yes; });
  return replace;
}

bool SiTunesStorePackager::HoldsSource(const std::string& folder) const {
  std::vector<std::string> sources;
  if (!sourcePath_.empty()) sources.push_back(sourcePath_);
  if (const auto current = settings())
    for (const auto& entry : current->secondaryFiles())
      if (entry && !entry->path().empty()) sources.push_back(entry->path());
  const std::filesystem::path canonicalFolder = Canonical(folder);
  for (const std::string& source : sources) {
    if (IsWithin(Canonical(source), canonicalFolder)) {
      Zell::Log("The iTunes Store Package folder %s holds the source file %s; it is not removed.", folder.c_str(),
                source.c_str());
      return true;
    }
  }
  return false;
}

bool SiTunesStorePackager::RemoveOldPackageFolder() {
  const std::string folder = PackageFolderPath();
  if (folder.empty() || HoldsSource(folder)) return false;
  if (!Zell::DPath::RemoveFolderRecursively(folder))
    Zell::Log("An error occurred while trying to remove the old iTunes Store Package folder.");
  return Zell::DPath::CreateFolder(folder);
}

bool SiTunesStorePackager::CopyNewFile(const std::string& source, const std::string& destination) {
  FileDescriptor in(Zell::RetryOnInterrupt([&] { return open(source.c_str(), O_RDONLY | O_CLOEXEC); }));
  struct stat status {};
  if (in.get() < 0 || fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  bool copied = true;
  {
    FileDescriptor out(Zell::RetryOnInterrupt(
        [&] { return open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644); }));
    if (out.get() < 0) return false;
    std::vector<char> buffer(kHashReadSize);
    off_t total = 0;
    for (;;) {
      const ssize_t n = Zell::RetryOnInterrupt([&] { return read(in.get(), buffer.data(), buffer.size()); });
      if (n < 0) copied = false;
      if (n <= 0) break;
      if (!Zell::WriteAll(out.get(), buffer.data(), static_cast<size_t>(n))) {
        copied = false;
        break;
      }
      total += n;
    }
    copied = out.Close() && copied && total == status.st_size;
  }
  if (!copied) unlink(destination.c_str());
  return copied;
}

bool SiTunesStorePackager::WriteWholeFile(const std::string& path, const std::string& text) {
  FileDescriptor file(Zell::RetryOnInterrupt(
      [&] { return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644); }));
  if (file.get() < 0) return false;
  const bool written = Zell::WriteAll(file.get(), text.data(), text.size()) && file.Close();
  if (!written) unlink(path.c_str());
  return written;
}

bool SiTunesStorePackager::CreateHashForFilePath(const std::string& path, std::string* digest) {
  if (!digest) return false;
  FileDescriptor file(Zell::RetryOnInterrupt([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (file.get() < 0) {
    Zell::Log("CreateHashForFilePath: Cannot open %s", path.c_str());
    return false;
  }
  // The size from the file's status: the read position stays at the first byte.
  struct stat status {};
  if (fstat(file.get(), &status) != 0 || status.st_size <= 0) {
    Zell::Log("CreateHashForFilePath: Fail file size 0 for %s", path.c_str());
    return false;
  }
  const double size = static_cast<double>(status.st_size);
  std::vector<unsigned char> buffer(kHashReadSize);
  Zell::DMD5 md5;
  int64_t total = 0;
  int reads = 0;
  for (;;) {
    const ssize_t got = ReadChunk(file.get(), buffer.data(), buffer.size());
    if (got < 0) {
      Zell::Log("CreateHashForFilePath: Cannot read %s", path.c_str());
      return false;
    }
    if (got == 0) break;
    md5.Add(buffer.data(), static_cast<int>(got));
    if (got < kHashReadSize) break;
    total += got;
    if (!ProgressCallback || reads++ < kReadsPerReport) continue;
    reads = 0;
    if (!ProgressOwner.lock()) {
      Zell::Log("CreateHashForFilePath: No callback object for %s", path.c_str());
      return false;
    }
    bool cancel = false;
    ProgressCallback(static_cast<double>(total) / size, cancel);
    if (cancel) {
      Zell::Log("CreateHashForFilePath : User cancelled for %s", path.c_str());
      return false;
    }
  }
  *digest = Zell::DMD5::AsHexString(md5.Finalize());
  return true;
}

}  // namespace Tavrel
