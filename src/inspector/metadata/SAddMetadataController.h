#pragma once
// The add-metadata dialog's controller: its content is the template view "AddMetadataView" (a list
// of the metadata items the file could still carry, bound to the asset's "AvailableMetadataController"
// under "Presentation", and the buttons "Add_Button" and "Cancel_Button"), rooted at this controller
// for its "^" bindings. The inspector makes a new one for every opening and adds the chosen items
// itself when the dialog ends. UI thread only.

#include "core/properties/DPropertyObjectT.h"
#include "media/presentation/SPresentation.h"
#include "views/alert/DDialogController.h"

class SAddMetadataController : public Zell::DDialogController {
 public:
  static constexpr const char* kViewName = "AddMetadataView";
  static constexpr const char* kAddButton = "Add_Button";
  static constexpr const char* kCancelButton = "Cancel_Button";
  static constexpr const char* kPresentation = "Presentation";

  SAddMetadataController();
  ~SAddMetadataController() override;

  // The content view from the template with its two buttons watched; without the template the
  // dialog has no content.
  void Init() override;

  // The presentation whose asset gets the new items.
  Zell::DPropertyObjectT<SPresentation> presentation{this, kPresentation};
};
