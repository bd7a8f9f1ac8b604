#pragma once
// The check of a presentation against the store's media requirements before a package is made
// (Apple ProRes 422 (HQ) video; 16-bit or 24-bit linear PCM audio at 48 kHz or more), and the dialog
// that lists what falls short, with "Continue_Button" and "Cancel_Button". The document keeps the
// controller of the export in progress. UI thread only.

#include <memory>
#include <string>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/util/DDataController.h"
#include "document/package/SiTunesStorePackageValidationError.h"
#include "media/presentation/SPresentation.h"
#include "views/alert/DDialogController.h"

namespace Zell {

class SiTunesStorePackageValidationController : public DDialogController {
 public:
  static constexpr const char* kViewName = "iTunesStorePackageValidationView";
  static constexpr const char* kWarningImageSet = "SmallYellowWarningIcon";

  SiTunesStorePackageValidationController();
  ~SiTunesStorePackageValidationController() override;

  // The dialog's content from the view template, its buttons watched and its "^" bindings rooted
  // at this controller; without the template the dialog has no content.
  void Init() override;

  // New "Errors", then (with a presentation and its asset) Validate and the "Summary".
  void RunValidation();
  // Adds the problems to "Errors": the video first, then each audio track's format, sample size
  // and sample rate.
  void Validate();
  std::shared_ptr<Tavrel::SiTunesStorePackageValidationError> MakeError(const std::string& description);

  // Read by nothing in the rules.
  DPropertyT<int> profile{this, "Profile", 4};
  DPropertyObjectT_Weak<SPresentation> presentation{this, "Presentation"};
  DPropertyObjectT<DDataController> errors{this, "Errors"};
  DPropertyT<std::string> summary{this, "Summary"};
};

}  // namespace Zell
