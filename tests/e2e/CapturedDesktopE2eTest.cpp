/*
 * SetUp swaps the application's update feed and desktop launcher for the test's own and keeps the
 * previous ones, which TearDown puts back. The launcher's two callbacks append to lists under a
 * mutex, and the accessors return copies.
 */
#include "e2e/CapturedDesktopE2eTest.h"

#include <QUrl>

namespace tavrel::e2e {

void CapturedDesktopE2eTest::SetUp() {
  E2eTest::SetUp();
  previousFeed_ = SAppController::SetUpdateFeed({UpdateFeedAddress()});
  previousLauncher_ = Zell::DWorkspace::SetLauncher({[this](const QUrl& url) {
                                                       std::lock_guard lock(mutex_);
                                                       opened_.push_back(url.toString().toStdString());
                                                       // Returning true tells the caller that the address
                                                       // was opened, though it was only noted.
                                                       return true;
                                                     },
                                                     [this](const std::vector<std::string>& items) {
                                                       std::lock_guard lock(mutex_);
                                                       revealed_.insert(revealed_.end(), items.begin(), items.end());
                                                       return true;
                                                     }});
}

void CapturedDesktopE2eTest::TearDown() {
  // The callbacks hold a pointer to this fixture, so they must be withdrawn before it is
  // destroyed.
  Zell::DWorkspace::SetLauncher(previousLauncher_);
  SAppController::SetUpdateFeed(previousFeed_);
  E2eTest::TearDown();
}

std::string CapturedDesktopE2eTest::UpdateFeedAddress() const {
  return "http://127.0.0.1:9/updater/tavrel/update-win.xml";
}

std::vector<std::string> CapturedDesktopE2eTest::Opened() {
  std::lock_guard lock(mutex_);
  // The copy is made while the lock is held, so later calls cannot change what the test reads.
  return opened_;
}

std::vector<std::string> CapturedDesktopE2eTest::Revealed() {
  std::lock_guard lock(mutex_);
  return revealed_;
}

}  // namespace tavrel::e2e
