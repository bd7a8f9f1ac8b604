#pragma once
// One additional data file of a store package: a secondary audio, subtitle or caption file with its
// language. Filled by the document when the package settings are confirmed, read by the package
// writer. UI thread, then the packaging thread while the package is written.

#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"

namespace Tavrel {

class SiTunesStorePackageAsset : public Zell::DObject {
 public:
  enum class DataFileType : int { Audio = 1, Subtitles = 2, Captions = 3 };

  SiTunesStorePackageAsset();
  ~SiTunesStorePackageAsset() override;

  // The base initialisation, then "FileType" audio and "Locale" "en_US".
  void Init() override;

  Zell::DPropertyEnumT<DataFileType> fileType{this, "FileType", DataFileType::Audio};
  // The full path of the source file.
  Zell::DPropertyT<std::string> path{this, "Path"};
  // '_' becomes '-' when written.
  Zell::DPropertyT<std::string> locale{this, "Locale"};
  // When set, written as the file's "program.start.timecode" attribute.
  Zell::DPropertyT<std::string> captionTimecodeOffset{this, "CaptionTimecodeOffset"};
};

}  // namespace Tavrel
