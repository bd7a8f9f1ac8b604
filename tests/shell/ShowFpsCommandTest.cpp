// "cmd_toggle_show_fps": it acts on the frontmost document's player, is disabled without one, and
// its menu title says what choosing it will do.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ShellTesting.h"
#include "app/command/DCommand.h"
#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "shell/SAppController.h"
#include "views/QtApplication.h"
#include "views/menu/DMenuItem.h"
#include "playback/IPlayerFpsDisplay.h"

namespace {

class FpsPlayer : public Zell::DWindowController, public Tavrel::IPlayerFpsDisplay {
 public:
  void LoadWindow() override {}
  void ToggleFpsDisplay() override { visible = !visible; }
  bool IsFpsDisplayVisible() const override { return visible; }

  bool visible = false;
};

class ShowFpsCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    controller_->RegisterShowFpsCommand();
    command_ = controller_->FindCommand(SAppController::kToggleShowFpsCommand);
    ASSERT_NE(command_, nullptr);
    item_->SetStringForKeyPath(Zell::DMenuItemBase::kTitle, "Show FPS");
  }
  void TearDown() override { Zell::DApp()->frontmostDocument_ = nullptr; }

  std::string Title() { return item_->AsStringForKeyPath(Zell::DMenuItemBase::kTitle); }

  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::shared_ptr<Zell::DCommand> command_;
  std::shared_ptr<Zell::DMenuItem> item_ = Zell::DCreate<Zell::DMenuItem>();
};

TEST_F(ShowFpsCommandTest, TogglesTheFrontmostPlayersRowAndTitlesTheItemAfterIt) {
  auto document = Zell::DCreate<SDocument>();
  auto player = Zell::DCreate<FpsPlayer>();
  document->mainWindowController_ = player;
  Zell::DApp()->frontmostDocument_ = document;

  EXPECT_TRUE(command_->CanExecute());
  command_->UpdateMenuItem(item_);
  EXPECT_EQ(Title(), "Show FPS");
  command_->Execute(nullptr);
  EXPECT_TRUE(player->visible);
  command_->UpdateMenuItem(item_);
  EXPECT_EQ(Title(), "Hide FPS");
  command_->Execute(nullptr);
  EXPECT_FALSE(player->visible);
  command_->UpdateMenuItem(item_);
  EXPECT_EQ(Title(), "Show FPS");
}

TEST_F(ShowFpsCommandTest, WithoutAPlayerItIsDisabledDoesNothingAndKeepsTheTitle) {
  item_->SetStringForKeyPath(Zell::DMenuItemBase::kTitle, "Hide FPS");
  EXPECT_FALSE(command_->CanExecute());
  EXPECT_TRUE(command_->Execute(nullptr));  // performed by name all the same: nothing to act on
  command_->UpdateMenuItem(item_);
  EXPECT_EQ(Title(), "Hide FPS");

  // A document whose window controller is no player counts as none.
  auto document = Zell::DCreate<SDocument>();
  Zell::DApp()->frontmostDocument_ = document;
  EXPECT_FALSE(command_->CanExecute());
  command_->UpdateMenuItem(item_);
  EXPECT_EQ(Title(), "Hide FPS");
}

}  // namespace
