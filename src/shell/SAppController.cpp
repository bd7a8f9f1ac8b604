#include "SAppController.h"

#include <cstdio>

#include "app/application/CreateAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"

void SAppController::ApplicationLaunched() {
  Zell::DAppController::ApplicationLaunched();
  std::fprintf(stderr, "tavrel: the player's windows are not part of this build yet; the program ends.\n");
  Zell::DApp()->Shutdown();
}

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  application->name_ = std::string(SAppController::kProductName);
  application->identifier_ = std::string(SAppController::kIdentifier);
  application->isSingleInstanceApp_ = true;
  return Zell::DCreate<SAppController>();
}
