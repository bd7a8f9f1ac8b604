// Tests that make the application (for its resource registry or its Qt application) end it before
// the program exits: Run, after a start-up that requested shutdown, releases the singletons and the
// Qt application at once, which must go before Qt's own statics do.

#include <gtest/gtest.h>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"

namespace {

class ApplicationEnd : public testing::Environment {
 public:
  void TearDown() override {
    if (auto application = Zell::DAppIfCreated()) application->Run();
  }
};

testing::Environment* const gApplicationEnd = testing::AddGlobalTestEnvironment(new ApplicationEnd);

}  // namespace
