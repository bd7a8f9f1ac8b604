// Dialog controllers run as custom alerts, answered by clicking their buttons in a scripted modal run.

#include "views/alert/DDialogController.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLayout>
#include <QSize>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/xml/DObjectFactory.h"
#include "views/alert/DAlert.h"
#include "views/controls/DButton.h"
#include "views/controls/DSysButton.h"
#include "views/view/DBaseView.h"
#include "views/view/DStandardViewTypes.h"
#include "views/window/DWindow.h"
#include "MenuTestSupport.h"

namespace {

using namespace Zell;

// The tests depend on these details: the minimum of 220 by 90 is compared with the dialog's size,
// and Label is a view that can be found by name but is not a button.
constexpr const char* kContent = R"(<WidgetPanel Name="Content" Layout="Vertical" MinWidth="220" MinHeight="90">
    <StaticText Name="Label" Text="Name"/>
    <Button Name="Add_Button" Title="Add"/>
    <Button Name="Cancel_Button" Title="Cancel"/>
  </WidgetPanel>)";

// The modal runner replaces the real modal run, so no test waits for a user. Runner and
// environment variable are both shared by the process, which is why they are reset around each
// test.
class DDialogControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    DStandardViewTypes::Install();
    DObjectFactory::RegisterStandardTypes();
    tavrel::test::RegisterStandIns();
    // A value inherited from the environment would keep the dialogs from running, and the run
    // counts would stay 0.
    unsetenv(DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
  }
  void TearDown() override {
    // The runner holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    DAlert::SetModalRunner(nullptr);
    unsetenv(DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
  }

  // Each run clicks the named button (none: the close box) and records what the dialog showed.
  void Click(const std::string& name) {
    // The name is captured by value, because the runner is called after Click has returned and its
    // argument may be gone.
    DAlert::SetModalRunner([this, name](QDialog& dialog) {
      ++runs_;
      owner_ = dialog.parentWidget();
      title_ = dialog.windowTitle();
      // The size the dialog takes when it shows: its layout's, from the content.
      if (dialog.layout()) dialog.layout()->activate();
      // Read after the layout was activated; before that the dialog may not yet have taken the
      // size of its content.
      shownSize_ = dialog.size();
      auto button = DCast<DButton>(dialog_->View()->FindViewByName(name));
      if (button) {
        button->Widget()->click();
      } else {
        // With no button of that name the dialog is rejected, which is how an empty name stands
        // for the close box.
        dialog.reject();
      }
    });
  }

  std::shared_ptr<DDialogController> dialog_ = DCreate<DDialogController>();
  int runs_ = 0;
  QWidget* owner_ = nullptr;
  QString title_;
  QSize shownSize_;
};

// Observing fails until a view is loaded. Empty and malformed text both make loading fail and
// leave the view null, and after a good load the name must belong to a button.
TEST_F(DDialogControllerTest, LoadingAndObservingNeedAViewAndAButton) {
  EXPECT_FALSE(dialog_->ObserveButton("Add_Button"));  // no view yet
  EXPECT_FALSE(dialog_->LoadViewFromText(""));
  EXPECT_FALSE(dialog_->LoadViewFromText("<View"));
  EXPECT_EQ(dialog_->View(), nullptr);
  ASSERT_TRUE(dialog_->LoadViewFromText(kContent));
  ASSERT_NE(dialog_->View(), nullptr);
  EXPECT_FALSE(dialog_->ObserveButton("Label"));  // not a button
  EXPECT_FALSE(dialog_->ObserveButton("Nowhere"));
  EXPECT_TRUE(dialog_->ObserveButton("Add_Button"));
}

TEST_F(DDialogControllerTest, AClickOutsideARunningDialogDoesNothing) {
  ASSERT_TRUE(dialog_->LoadViewFromText(kContent));
  ASSERT_TRUE(dialog_->ObserveButton("Add_Button"));
  // The completion is set directly and no alert is running, so the click has no run to end and the
  // counter must stay 0.
  int answers = 0;
  dialog_->SetCompletion([&](std::string) { ++answers; });
  DCast<DButton>(dialog_->View()->FindViewByName("Add_Button"))->Widget()->click();
  EXPECT_EQ(answers, 0);
}

// Runs the same controller twice. After the first run its alert and completion are cleared, so the
// second run reports to its own callback and adds one answer, not two.
TEST_F(DDialogControllerTest, AWatchedButtonEndsTheDialogOnceWithItsName) {
  tavrel::test::ActiveWindow active;
  ASSERT_TRUE(dialog_->LoadViewFromText(kContent));
  ASSERT_TRUE(dialog_->ObserveButton("Add_Button"));
  ASSERT_TRUE(dialog_->ObserveButton("Cancel_Button"));
  ASSERT_TRUE(dialog_->ObserveButton("Cancel_Button"));  // watched twice, reported once
  active.window->Show(true);
  Click("Cancel_Button");
  // Collecting the names in a list checks the count as well as the value: a second report for the
  // doubly watched button would show as an extra entry.
  std::vector<std::string> answers;
  active.window->RunCustomAlert("Add Metadata", dialog_, [&](std::string name) { answers.push_back(name); });
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(answers, std::vector<std::string>{"Cancel_Button"});
  EXPECT_EQ(title_, "Add Metadata");
  // The window that ran the alert is the dialog's parent widget.
  EXPECT_EQ(owner_, active.window->GetPlatformWindow());
  EXPECT_EQ(dialog_->Alert(), nullptr);
  EXPECT_FALSE(static_cast<bool>(dialog_->GetCompletion()));
  // The content was made at least as large as its calculated minimum.
  const DRect frame = dialog_->View()->frame_();
  EXPECT_GE(frame.size.width, 220.0);
  EXPECT_GE(frame.size.height, 90.0);
  // And the dialog shows all of it (it was 0 x 0).
  EXPECT_GE(shownSize_.width(), 220);
  EXPECT_GE(shownSize_.height(), 90);
  // Ready to run again.
  Click("Add_Button");
  active.window->RunCustomAlert("Again", dialog_, [&](std::string name) { answers.push_back(name); });
  EXPECT_EQ(answers, (std::vector<std::string>{"Cancel_Button", "Add_Button"}));
}

// Closing without a button still gives one answer, an empty name, so the caller learns that the
// dialog has ended. With a null window the dialog has no parent.
TEST_F(DDialogControllerTest, TheCloseBoxAnswersWithNoNameAndClearsTheRun) {
  ASSERT_TRUE(dialog_->LoadViewFromText(kContent));
  ASSERT_TRUE(dialog_->ObserveButton("Add_Button"));
  Click("");
  std::vector<std::string> answers;
  DAlertXp::RunDialogController("T", nullptr, dialog_, [&](std::string name) { answers.push_back(name); });
  EXPECT_EQ(answers, std::vector<std::string>{""});
  EXPECT_EQ(owner_, nullptr);
  EXPECT_EQ(dialog_->Alert(), nullptr);
  EXPECT_FALSE(static_cast<bool>(dialog_->GetCompletion()));
}

// Unlike the close box, a disabled alert doesn't even give an empty answer: neither the runner nor
// the completion is called, and the controller keeps no alert. The variable is removed again in
// TearDown.
TEST_F(DDialogControllerTest, DisabledAlertsRunNothingAndAnswerNothing) {
  ASSERT_TRUE(dialog_->LoadViewFromText(kContent));
  setenv(DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS, "1", 1);
  Click("Add_Button");
  int answers = 0;
  DAlertXp::RunDialogController("T", nullptr, dialog_, [&](std::string) { ++answers; });
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(dialog_->Alert(), nullptr);
}

}  // namespace
