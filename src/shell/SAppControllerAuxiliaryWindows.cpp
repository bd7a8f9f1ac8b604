// The application controller's auxiliary windows: the preferences.

#include "SAppController.h"

#include "SPreferencesController.h"
#include "core/object/DCreate.h"

std::shared_ptr<Zell::DWindowController> SAppController::CreatePreferencesController() {
  auto controller = Zell::DCreate<SPreferencesController>();
  controller->SetAppController(As<SAppController>());
  return controller;
}
