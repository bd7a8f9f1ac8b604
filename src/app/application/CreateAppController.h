#pragma once
// The one fixed hook from the framework into the product: called once during the application's
// start-up, it sets the application's "Name", "Identifier" and "IsSingleInstanceApp" and returns the
// product's application controller. A program defines it once; without it start-up ends at once.

#include <memory>

namespace Zell {
class DAppController;
class DApplication;
}  // namespace Zell

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application);
