#include "document/package/SiTunesStorePackageAsset.h"

namespace Tavrel {

SiTunesStorePackageAsset::SiTunesStorePackageAsset() = default;

SiTunesStorePackageAsset::~SiTunesStorePackageAsset() = default;

void SiTunesStorePackageAsset::Init() {
  Zell::DObject::Init();
  fileType = DataFileType::Audio;
  locale = std::string("en_US");
}

}  // namespace Tavrel
