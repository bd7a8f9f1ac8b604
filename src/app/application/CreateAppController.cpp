#include "app/application/CreateAppController.h"

#include "app/controller/DAppController.h"

// Stands in for the product's hook in programs that define none (the tests of libraries that only
// need the application's services): no controller, so start-up ends at once.
__attribute__((weak)) std::shared_ptr<Zell::DAppController> CreateAppController(
    std::shared_ptr<Zell::DApplication> /*application*/) {
  return nullptr;
}
