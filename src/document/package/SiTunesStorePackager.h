#pragma once
// The store delivery package writer: a folder "<vendor id>.itmsp" holding the exported movie, copies
// of the additional data files, one JPEG per chapter image and "metadata.xml", the film package's
// asset delivery (version "film5.2") with the size and MD5 of every file as it lies in the package.
// Nothing of the package replaces another file of it, and the folder it clears never holds a source
// of the export. Created when the package settings are confirmed; its settings object is the
// dialog's. UI thread, except WriteMetadata and what it calls (the export's packaging thread, while
// the UI thread leaves the settings alone).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/properties/DPropertyObjectT.h"
#include "document/package/SPackager.h"
#include "document/package/SiTunesStorePackageSettings.h"

namespace Quillmarsh::Mox {
class CIpfsAsset;
class CIpfsAssets;
class CIpfsChapters;
}  // namespace Quillmarsh::Mox

namespace Tavrel {

class SiTunesStorePackager : public SPackager {
 public:
  // The importer namespace the film package format prescribes for "metadata.xml".
  static constexpr const char* kImporterNamespace = "http://apple.com/itunes/importer";
  static constexpr const char* kMetadataVersion = "film5.2";
  static constexpr const char* kMetadataFileName = "metadata.xml";
  // Files are hashed in reads of this many bytes, reporting progress once per kReadsPerReport + 1
  // full reads (about 64 MiB).
  static constexpr int kHashReadSize = 65536;
  static constexpr int kReadsPerReport = 1025;

  SiTunesStorePackager();
  ~SiTunesStorePackager() override;

  void Initialize(const std::string& path) override;
  // Takes the settings object (shared with the settings dialog), then the path; the JPEG options are
  // quality 1.0.
  void InitializeWithSettings(const std::string& path, std::shared_ptr<SiTunesStorePackageSettings> settings);
  // Fills an empty "MovieName" with the package name's "mov" file name (while the path gives one).
  void SetPath(const std::string& path) override;
  // The files of the export that the package folder must never hold (the media and every file it
  // adds); the additional data files of the settings count too.
  void SetSourcePath(const std::string& path) { sourcePath_ = path; }
  std::string FileExtension() const override { return "itmsp"; }
  std::string FileTypeName() const override;
  // Refuses (false, logged) a folder that holds a source of the export; otherwise removes the old
  // folder (a failure is logged and ignored) and creates it anew.
  bool RemoveOldPackageFolder() override;
  std::string PackageFolderPath() const override;
  // "MovieName" reduced to a plain file name, ' ' as '_', extension "mov"; empty without a path,
  // settings or "MovieName".
  std::string MovieFilePath() const override;
  bool WriteMetadata() override;
  std::function<bool(std::string)> NameValidator() override;

  // Letters, digits and '_' only (others become '_'), no leading '_', at least six characters
  // (padded with '0').
  static std::string SanitizeVendorId(const std::string& text);
  // The sanitised name of the path's file with the extension "itmsp"; empty without a path.
  std::string PackageName() const;
  std::string VendorId() const;
  // Refuses a name that sanitising would change (with an alert) and, after asking, a package folder
  // that exists already.
  bool ValidatePackagePath(const std::string& path);
  // The MD5 of the whole file as 32 lower-case hexadecimal digits; false (logged) when the file
  // cannot be opened or read, is empty, or the progress owner is gone or cancels.
  bool CreateHashForFilePath(const std::string& path, std::string* digest);

  Zell::DPropertyObjectT<SiTunesStorePackageSettings> settings{this, "Settings"};

 private:
  bool BuildAssets(Quillmarsh::Mox::CIpfsAssets* assets);
  bool BuildDataFiles(const SiTunesStorePackageAsset& entry, Quillmarsh::Mox::CIpfsAsset* asset);
  bool BuildChapters(Quillmarsh::Mox::CIpfsChapters* chapters);
  // Copies the source byte for byte to a new file at destination, which must not exist yet (a link
  // there is not followed); a copy that fails or comes out shorter than the source is removed.
  static bool CopyNewFile(const std::string& source, const std::string& destination);
  // Writes the text as the file's new contents; false (and no file) when it cannot be written whole.
  static bool WriteWholeFile(const std::string& path, const std::string& text);
  // True when the folder is, or lies above, a file of the export.
  bool HoldsSource(const std::string& folder) const;

  std::string path_;
  std::string sourcePath_;
  std::shared_ptr<Zell::DObject> imageOptions_;
};

}  // namespace Tavrel
