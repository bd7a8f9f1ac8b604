#include "document/package/SiTunesStorePackageSettingsController.h"

#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "core/object/DCreate.h"
#include "views/view/DBaseView.h"

SiTunesStorePackageSettingsController::SiTunesStorePackageSettingsController() = default;

SiTunesStorePackageSettingsController::~SiTunesStorePackageSettingsController() = default;

void SiTunesStorePackageSettingsController::Init() {
  Zell::DDialogController::Init();
  auto resources = Zell::DAppRes();
  auto element = resources ? resources->FindXmlByTagAndName("View", kViewName) : nullptr;
  if (!element || !LoadView(element) || !View()) return;
  ObserveButton("Continue_Button");
  ObserveButton("Cancel_Button");
  auto created = Zell::DCreate<Tavrel::SiTunesStorePackageSettings>();
  settings = created;
  View()->SetBindingRoot(created);
}
