// The product's hook: part of the program, not of the shell library, so that the library's tests
// start their application without the product's controller (and its single-instance launch).

#include "app/application/CreateAppController.h"

#include "SAppController.h"
#include "app/application/DApplication.h"

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  application->name_ = std::string(SAppController::kProductName);
  application->identifier_ = std::string(SAppController::kIdentifier);
  application->isSingleInstanceApp_ = true;
  return Zell::DCreate<SAppController>();
}
