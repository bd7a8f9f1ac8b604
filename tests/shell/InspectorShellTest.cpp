// The inspector with the product's application controller: F11 in the inspector window reaches the
// frontmost player's full screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <memory>

#include "ShellTesting.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "document/document/SDocument.h"
#include "inspector/controller/SInspectorController.h"
#include "mox/MoxFixtures.h"
#include "shell/SAppController.h"
#include "views/QtApplication.h"
#include "views/alert/DAlertXp.h"
#include "playback/IPlayerKeyBindings.h"
#include "views/window/DWindow.h"

namespace {

class InspectorShellTest : public testing::Test {
 protected:
  // The controller must be initialised before it opens the movie, and the movie must be open
  // before the inspector is shown, so that there is a player for F11 to reach. Alerts are switched
  // off through the environment first, so that none can block the run.
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    setenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS, "1", 1);
    controller_->ApplicationInitialized();
    // As the launch registers the controller for the windows' keys.
    Tavrel::IPlayerKeyBindings::SetInstance(controller_);
    controller_->OpenDocument(tavrel::test::FixturePath("quicktime.mov"));
    ASSERT_EQ(Zell::DApp()->Documents().size(), 1u);
    inspector_->LoadWindow();
    controller_->SetInspectorController(inspector_);
    inspector_->ShowWindow();
  }
  void TearDown() override {
    inspector_->TryToClose();
    controller_->SetInspectorController(nullptr);
    auto application = Zell::DApp();
    for (const auto& document : application->Documents())
      if (const auto player = document->mainWindowController_()) player->TryToClose();
    Tavrel::IPlayerKeyBindings::SetInstance({});
    unsetenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
  }

  // Gives null when there is no frontmost document, no player controller or no DWindow behind it,
  // so callers check the result before using it.
  std::shared_ptr<Zell::DWindow> PlayerWindow() {
    auto document = SAppController::FrontmostDocument();
    auto player = document ? document->mainWindowController_() : nullptr;
    return std::dynamic_pointer_cast<Zell::DWindow>(player ? player->Window() : nullptr);
  }
  void PressF11() {
    auto window = std::dynamic_pointer_cast<Zell::DWindow>(inspector_->Window());
    ASSERT_NE(window, nullptr);
    // A whole keystroke is sent, press and release, so a toggle that acted on both would cancel
    // itself out and fail the test. sendEvent delivers at once, so the result can be checked
    // without running the event loop.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, Qt::Key_F11, Qt::NoModifier);
      QApplication::sendEvent(window->ContentCanvas(), &event);
    }
  }

  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::shared_ptr<SInspectorController> inspector_ = Zell::DCreate<SInspectorController>();
};

TEST_F(InspectorShellTest, F11InTheInspectorTogglesThePlayersFullScreen) {
  auto player = PlayerWindow();
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->fullscreen_());
  PressF11();
  EXPECT_TRUE(player->fullscreen_());
  // Full screen must go to the player's window and not to the inspector's, although the inspector
  // received the key.
  EXPECT_FALSE(inspector_->Window()->AsBoolForKeyPath(Zell::DWindowXp::kFullscreen));
  PressF11();
  EXPECT_FALSE(player->fullscreen_());
}

}  // namespace
