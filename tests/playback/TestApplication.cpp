// The application object the device-event tests post through: a plain controller, and a private
// configuration folder so that no test reads or writes the user's preferences.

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
  static const tavrel::test::TemporaryFolder folder("tavrel-playback-config");  // removed at exit
  if (!folder.Path().empty()) setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  application->name_ = std::string("Tavrel Playback Tests");
  application->identifier_ = std::string("org.tavrel.playback-tests");
  return Zell::DCreate<Zell::DAppController>();
}

namespace {

// The application ends as a program's does, before the statics go: Run after Shutdown skips the
// loop and releases the controller and the Qt application.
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
