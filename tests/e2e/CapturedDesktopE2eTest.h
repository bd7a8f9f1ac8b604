#pragma once
// The fixture of in-process tests whose application asks an update feed the test chooses and whose
// desktop only records: the addresses the application opens and the items it shows in a file
// manager reach no other program. Both are restored after the test.

#include <mutex>
#include <string>
#include <vector>

#include "app/workspace/DWorkspace.h"
#include "e2e/E2eTest.h"
#include "shell/SAppController.h"

namespace tavrel::e2e {

class CapturedDesktopE2eTest : public E2eTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The feed the application asks; by default a closed loopback port, which answers nothing.
  virtual std::string UpdateFeedAddress() const;

  // What the application asked the desktop for so far (any thread).
  std::vector<std::string> Opened();
  std::vector<std::string> Revealed();

 private:
  std::mutex mutex_;
  std::vector<std::string> opened_;    // guarded by mutex_
  std::vector<std::string> revealed_;  // guarded by mutex_
  SAppController::UpdateFeedSettings previousFeed_;
  Zell::DWorkspace::Launcher previousLauncher_;
};

}  // namespace tavrel::e2e
