#pragma once
// The export details dialog: what a movie or store package export will write (container, video and
// audio summaries) and, for a movie it cannot write, why not, in the row of what it cannot write. Its
// content comes from the "ExportDetailsView" template, bound ("^" paths) to this controller; its
// buttons end the dialog. UI thread only.

#include <string>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "views/alert/DDialogController.h"
#include "views/view/DBaseView.h"

class SExportDetailsController : public Zell::DDialogController {
 public:
  static constexpr const char* kViewName = "ExportDetailsView";
  static constexpr const char* kEditContainerButton = "Edit_Container_Button";
  static constexpr const char* kEditVideoButton = "Edit_Video_Button";
  static constexpr const char* kEditAudioButton = "Edit_Audio_Button";
  static constexpr const char* kExportButton = "Export_Button";
  static constexpr const char* kCancelButton = "Cancel_Button";

  SExportDetailsController();
  ~SExportDetailsController() override;

  // Without the template the dialog has no content.
  void Init() override;

  Zell::DPropertyT<std::string> containerDetails{this, "ContainerDetails"};
  Zell::DPropertyT<std::string> videoDetails{this, "VideoDetails"};
  Zell::DPropertyT<std::string> audioDetails{this, "AudioDetails"};
  Zell::DPropertyT<bool> exportEnabled{this, "ExportEnabled", true};
  // The rows of the video and audio summaries, found in the template.
  Zell::DPropertyObjectT<Zell::DBaseView> videoRow{this, "VideoRow"};
  Zell::DPropertyObjectT<Zell::DBaseView> audioRow{this, "AudioRow"};
};
