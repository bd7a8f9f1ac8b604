#pragma once
// The application end of a test program that makes the application (for its resource registry, its
// Qt application or its posting): the application ends as a program's does, before the statics go.
// Run after Shutdown skips the loop and releases the singletons, the controller and the Qt
// application, which must go before Qt's own statics do. Including this header registers it.
// A test program's CreateAppController may also name its application with a private configuration
// and hold it open until the end.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "support/TemporaryFolder.h"

namespace tavrel::test {

class ApplicationEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    if (const std::shared_ptr<Zell::DApplication> application = Zell::DAppIfCreated()) {
      application->Shutdown();
      application->Run();
    }
  }
};

inline ::testing::Environment* const gApplicationEnd = ::testing::AddGlobalTestEnvironment(new ApplicationEnd);

// Counts the test program itself as a window that stays open until ApplicationEnd. The program runs
// no loop of its own: without it, a test closing the last window would shut the application down, and
// every later test's work posted to the main thread would be dropped.
inline void HoldOpenUntilTheEnd(Zell::DApplication& application) { application.WindowOpened(); }

// Names the test program's application and points its preferences at a private configuration
// folder (removed at exit), so that no test reads or writes the user's.
inline void NameTestApplication(Zell::DApplication& application, const std::string& name,
                                const std::string& identifier) {
  static const TemporaryFolder folder("tavrel-test-config");
  if (!folder.Path().empty()) setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  application.name_ = name;
  application.identifier_ = identifier;
}

}  // namespace tavrel::test
