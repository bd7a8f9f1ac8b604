/*
 * Builds the dialog's content from its XML template, watches the buttons, and then binds the view
 * to this controller's properties.
 */
#include "document/export/SExportDetailsController.h"

#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"

SExportDetailsController::SExportDetailsController() = default;

SExportDetailsController::~SExportDetailsController() = default;

void SExportDetailsController::Init() {
  Zell::DDialogController::Init();
  auto resources = Zell::DAppRes();
  auto element = resources ? resources->FindXmlByTagAndName("View", kViewName) : nullptr;
  // Leaving early here keeps the buttons unobserved and both row properties unset.
  if (!element || !LoadView(element) || !View()) return;
  for (const char* button : {kEditContainerButton, kEditVideoButton, kEditAudioButton, kExportButton, kCancelButton})
    ObserveButton(button);
  videoRow = View()->FindViewByName("VideoRow");
  audioRow = View()->FindViewByName("AudioRow");
  View()->SetBindingRoot(As<Zell::DObject>());
}
