#pragma once
// One way in which a presentation falls short of the store's media requirements, as the validation
// dialog lists it: the text, an empty suggestion and the warning icon. UI thread only.

#include <string>

#include "core/object/DModelObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "views/images/DImage.h"

namespace Tavrel {

class SiTunesStorePackageValidationError : public Zell::DModelObject {
 public:
  SiTunesStorePackageValidationError();
  ~SiTunesStorePackageValidationError() override;

  const std::string& ModelTypeName() const override;

  Zell::DPropertyT<std::string> description{this, "Description"};
  Zell::DPropertyT<std::string> suggestion{this, "Suggestion"};
  Zell::DPropertyObjectT<Zell::DImage> image{this, "Image"};
};

}  // namespace Tavrel
