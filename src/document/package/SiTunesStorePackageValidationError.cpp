#include "document/package/SiTunesStorePackageValidationError.h"

namespace Tavrel {

SiTunesStorePackageValidationError::SiTunesStorePackageValidationError() = default;

SiTunesStorePackageValidationError::~SiTunesStorePackageValidationError() = default;

const std::string& SiTunesStorePackageValidationError::ModelTypeName() const {
  static const std::string name = "iTunesStorePackageValidationError";
  return name;
}

}  // namespace Tavrel
