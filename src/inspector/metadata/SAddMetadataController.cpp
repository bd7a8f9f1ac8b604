/*
 * Fills the dialog from its template once the base is initialised, then watches its buttons and
 * sets the root of its bindings.
 */
#include "inspector/metadata/SAddMetadataController.h"

#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "views/view/DBaseView.h"

SAddMetadataController::SAddMetadataController() = default;

// "Presentation", a member of this class, goes before the base's members.
SAddMetadataController::~SAddMetadataController() = default;

void SAddMetadataController::Init() {
  Zell::DDialogController::Init();
  auto resources = Zell::DAppRes();
  auto element = resources ? resources->FindXmlByTagAndName("View", kViewName) : nullptr;
  // The tests run in this order so that View() is not used below unless a view was loaded.
  if (!element || !LoadView(element) || !View()) return;
  ObserveButton(kAddButton);
  ObserveButton(kCancelButton);
  View()->SetBindingRoot(As<Zell::DObject>());
}
