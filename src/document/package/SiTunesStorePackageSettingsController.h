#pragma once
// The store package settings dialog: its content from the "iTunesStorePackageMetadataView" template,
// bound ("^" paths) to a new settings object loaded from the preferences, ended by
// "Continue_Button" or "Cancel_Button". It owns its settings object, which the package writer then
// shares. UI thread only.

#include "core/properties/DPropertyObjectT.h"
#include "document/package/SiTunesStorePackageSettings.h"
#include "views/alert/DDialogController.h"

class SiTunesStorePackageSettingsController : public Zell::DDialogController {
 public:
  static constexpr const char* kViewName = "iTunesStorePackageMetadataView";

  SiTunesStorePackageSettingsController();
  ~SiTunesStorePackageSettingsController() override;

  // Without the template the dialog has no content and "Settings" stays empty.
  void Init() override;

  Zell::DPropertyObjectT<Tavrel::SiTunesStorePackageSettings> settings{this, "Settings"};
};
