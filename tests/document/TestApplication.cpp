// The application object of the store package tests: its preferences in a private configuration
// folder, so that no test reads or writes the user's, and a version for the metadata.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/application/CreateAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "core/object/DCreate.h"
#include "support/TemporaryFolder.h"

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  static const tavrel::test::TemporaryFolder folder("tavrel-document-config");  // removed at exit
  if (!folder.Path().empty()) setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  application->name_ = std::string("Tavrel Document Tests");
  application->identifier_ = std::string("org.tavrel.document-tests");
  auto controller = Zell::DCreate<Zell::DAppController>();
  controller->version_ = std::string("2.4.1");
  return controller;
}

namespace {

// The application ends as a program's does, before the statics go.
class ApplicationEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    if (const std::shared_ptr<Zell::DApplication> application = Zell::DAppIfCreated()) {
      application->Shutdown();
      application->Run();
    }
  }
};

[[maybe_unused]] ::testing::Environment* const gApplicationEnd =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnd);

}  // namespace
