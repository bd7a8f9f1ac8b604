// The application object of the inspector tests: a plain controller (the tests give it the
// "Inspector" they need), and a private configuration folder.

#include <memory>

#include "app/application/CreateAppController.h"
#include "app/controller/DAppController.h"
#include "core/object/DCreate.h"
#include "support/TestApplication.h"

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  tavrel::test::NameTestApplication(*application, "Tavrel Inspector Tests", "org.tavrel.inspector-tests");
  tavrel::test::HoldOpenUntilTheEnd(*application);
  return Zell::DCreate<Zell::DAppController>();
}
