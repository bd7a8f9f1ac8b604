// The application object of the store package tests: a private configuration folder, and a version
// for the metadata.

#include <memory>
#include <string>

#include "app/application/CreateAppController.h"
#include "app/controller/DAppController.h"
#include "core/object/DCreate.h"
#include "support/TestApplication.h"

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  tavrel::test::NameTestApplication(*application, "Tavrel Document Tests", "org.tavrel.document-tests");
  tavrel::test::HoldOpenUntilTheEnd(*application);
  auto controller = Zell::DCreate<Zell::DAppController>();
  controller->version_ = std::string("2.4.1");
  return controller;
}
