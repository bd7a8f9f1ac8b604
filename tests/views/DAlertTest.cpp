// Alerts answered through a scripted modal runner on the offscreen platform.

#include "views/alert/DAlert.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/object/DChangeBatch.h"
#include "core/xml/DXml.h"
#include "support/LogCapture.h"
#include "views/window/DWindow.h"
#include "QtApplication.h"
#include "ViewStandIns.h"

namespace {

using namespace Zell;

// What the runner saw of one alert.
struct Seen {
  // Counts the runner's calls, so 0 shows that no dialog came up.
  int runs = 0;
  std::vector<QString> buttons;
  QString title;
  QString message;
  bool firstIsDefault = false;
  int firstMaximumWidth = 0;
  bool iconShown = false;
  // Used for comparing addresses; null when the dialog has no parent.
  QWidget* owner = nullptr;
};

class DAlertTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    // A value inherited from the environment would keep the runner from being called and fail most
    // of these tests.
    unsetenv(DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
  }
  void TearDown() override {
    // The runner is static and its lambda refers to the fixture or to a test's locals, so it must
    // not remain for an alert shown later.
    DAlert::SetModalRunner(nullptr);
    unsetenv(DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
  }

  // Records the dialog, then clicks the button of that title (none: closes it with the close box).
  void AnswerWith(const QString& answer) {
    // The runner stands in for the dialog's modal loop. The answer is captured by value because
    // AnswerWith returns before the alert is shown.
    DAlert::SetModalRunner([this, answer](QDialog& dialog) {
      ++seen_.runs;
      seen_.title = dialog.windowTitle();
      seen_.owner = dialog.parentWidget();
      if (auto* message = dialog.findChild<QLabel*>("Message1")) seen_.message = message->text();
      if (auto* icon = dialog.findChild<QLabel*>("Icon")) seen_.iconShown = !icon->pixmap().isNull();
      QPushButton* chosen = nullptr;
      // The buttons are found by object name, counting from Button1, and the first missing number
      // ends the search.
      for (int n = 1;; ++n) {
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Button%1").arg(n));
        if (!button) break;
        if (n == 1) {
          seen_.firstIsDefault = button->isDefault();
          seen_.firstMaximumWidth = button->maximumWidth();
        }
        seen_.buttons.push_back(button->text());
        if (button->text() == answer) chosen = button;
      }
      // The click waits until the buttons have been recorded, as it may finish the dialog. A title
      // that matches no button closes the dialog like the close box.
      if (chosen) {
        chosen->click();
      } else {
        dialog.reject();
      }
    });
  }

  // Not cleared between alerts of one test: runs and buttons add up, while the other fields hold
  // the latest dialog's values.
  Seen seen_;
};

TEST_F(DAlertTest, ButtonsLeftToRightTheFirstTheDefaultAndTheChosenTitleCompletes) {
  AnswerWith("Delete");
  std::vector<std::string> answers;
  tavrel::test::LogCapture log;
  // ShowAlert returns after the answer has been delivered, so the results can be checked on the
  // next lines.
  DAlertXp::ShowAlert("T", "M", "I", {"Cancel", "Delete"}, [&](std::string title) { answers.push_back(title); });
  EXPECT_EQ(seen_.runs, 1);
  EXPECT_EQ(seen_.buttons, (std::vector<QString>{"Cancel", "Delete"}));
  EXPECT_TRUE(seen_.firstIsDefault);
  EXPECT_EQ(seen_.firstMaximumWidth, 80);
  EXPECT_EQ(seen_.title, "T");
  EXPECT_EQ(seen_.message, "M");
  EXPECT_FALSE(seen_.iconShown);
  EXPECT_EQ(answers, std::vector<std::string>{"Delete"});
  EXPECT_TRUE(log.Contains("Alert: T: M I\n"));
}

TEST_F(DAlertTest, ErrorAlertHasOneOkButtonAndTheErrorIcon) {
  AnswerWith("OK");
  DAlertXp::ThrowErrorAlert("Error", "It failed.", "Try again.");
  EXPECT_EQ(seen_.buttons, std::vector<QString>{"OK"});
  EXPECT_TRUE(seen_.iconShown);
}

TEST_F(DAlertTest, DisabledAlertsShowNothingButAreLogged) {
  AnswerWith("OK");
  setenv(DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS, "1", 1);
  tavrel::test::LogCapture log;
  int answers = 0;
  DAlertXp::ShowAlert("T", "M", "I", {}, [&](std::string) { ++answers; });
  EXPECT_EQ(seen_.runs, 0);
  // A disabled alert does not call its completion at all, which differs from the close box, whose
  // completion gets an empty text.
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(log.Contains("Alert: T: M I\n"));
  // An empty value does not disable them.
  setenv(DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS, "", 1);
  DAlertXp::ShowAlert("T", "M", "I", {}, [&](std::string) { ++answers; });
  EXPECT_EQ(seen_.runs, 1);
  EXPECT_EQ(answers, 1);
}

TEST_F(DAlertTest, TheCloseBoxAnswersWithTheEmptyText) {
  // An empty answer matches neither title, so the runner rejects the dialog.
  AnswerWith(QString());
  std::vector<std::string> answers;
  DAlertXp::ShowAlert("T", "M", "I", {"Cancel", "Delete"}, [&](std::string title) { answers.push_back(title); });
  EXPECT_EQ(answers, std::vector<std::string>{""});
}

TEST_F(DAlertTest, OnlyAVisibleParentWindowOwnsTheAlert) {
  tavrel::test::RegisterStandIns();
  auto window = DWindow::CreateFromXml(DXml::Create("<Window><WidgetPanel/></Window>")->ChildByIndex(0));
  AnswerWith("OK");
  auto alert = std::make_shared<DAlert>();
  // The window exists but has not been shown, so the dialog gets no parent. The second call
  // differs just in that the window is visible.
  alert->ShowWithStyle(DAlertXp::kWarning, 0, window, "W", "M", "", {}, nullptr);
  EXPECT_EQ(seen_.owner, nullptr);
  window->Show(true);
  alert->ShowWithStyle(DAlertXp::kWarning, 0, window, "W", "M", "", {}, nullptr);
  EXPECT_EQ(seen_.owner, window->GetPlatformWindow());
}

TEST_F(DAlertTest, ACustomViewIsTheContentAndKeepsItsWidget) {
  auto view = DCreate<tavrel::test::WidgetPanel>();
  view->frame_ = DRect(0, 0, 120, 40);
  QWidget* seenContent = nullptr;
  DAlert::SetModalRunner([&](QDialog& dialog) {
    // Read during the run, since the widget belongs to the dialog just for that time.
    seenContent = view->Element()->parentWidget();
    EXPECT_EQ(seenContent, &dialog);
  });
  auto alert = std::make_shared<DAlert>();
  EXPECT_TRUE(alert->RunCustom(view));
  EXPECT_NE(seenContent, nullptr);
  EXPECT_NE(view->Element(), nullptr);
  // Qt deletes a widget's children with it, so the view's widget has to leave the dialog before
  // the dialog goes, or the view would lose it.
  EXPECT_EQ(view->Element()->parentWidget(), nullptr);
  EXPECT_FALSE(alert->RunCustom(nullptr));
}

TEST_F(DAlertTest, ACustomViewsDialogIsTheSizeOfTheViewsFrame) {
  // The view places its widget itself, so the widget has no size hint for the dialog to take.
  auto view = DCreate<tavrel::test::WidgetPanel>();
  view->frame_ = DRect(0, 0, 320, 140);
  QSize dialogSize;
  DAlert::SetModalRunner([&](QDialog& dialog) {
    // The dialog is not shown in this runner, so its layout is applied by hand before the size is
    // read.
    dialog.layout()->activate();
    dialogSize = dialog.size();
  });
  auto alert = std::make_shared<DAlert>();
  EXPECT_TRUE(alert->RunCustom(view));
  EXPECT_EQ(dialogSize, QSize(320, 140));
}

// The alert of a notification handler: the loop's own changes refresh at once (a player's read-outs
// behind it go on), and the handler's batch is open again once the alert is answered.
TEST_F(DAlertTest, AnAlertRunInsideAChangeBatchLetsItsLoopsChangesRefresh) {
  std::vector<std::string> order;
  // Starts at a value that is no depth, so the 0 expected later proves that the runner ran.
  int depthInLoop = -1;
  DAlert::SetModalRunner([&](QDialog& dialog) {
    // The depth is 0 although the handler's batch surrounds the alert: the batch is suspended
    // while the loop runs.
    depthInLoop = DChangeDepth();
    {
      // This batch is the outermost one inside the loop, so closing it runs its action at once,
      // ahead of "loop done".
      DChangeBatch tick;
      DPerformAfterChanges("test.alert.wash", [&] { order.push_back("loop"); });
    }
    order.push_back("loop done");
    dialog.reject();
  });
  {
    DChangeBatch handler;
    DPerformAfterChanges("test.alert.before", [&] { order.push_back("before"); });
    // Work already waiting in the handler's batch runs before the loop starts, which puts "before"
    // first in the order.
    DAlertXp::ShowAlert("T", "M", "I", {}, nullptr);
    EXPECT_EQ(DChangeDepth(), 1);
    // Waits for the reopened batch to close at the end of the block, so "answered" is recorded
    // ahead of "after".
    DPerformAfterChanges("test.alert.after", [&] { order.push_back("after"); });
    order.push_back("answered");
  }
  EXPECT_EQ(DChangeDepth(), 0);
  EXPECT_EQ(depthInLoop, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"before", "loop", "loop done", "answered", "after"}));
}

}  // namespace

namespace {

using namespace Zell;

TEST(WindowAlertTest, WindowAlertsCarryTheirTitlesAndTheWindowAsParent) {
  tavrel::test::QtApplication();
  tavrel::test::RegisterStandIns();
  // This test does not use the fixture, so it clears the variable itself and removes its runner
  // further down.
  unsetenv(DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
  auto window = DWindow::CreateFromXml(DXml::Create("<Window><WidgetPanel/></Window>")->ChildByIndex(0));
  window->Show(true);
  std::vector<std::string> lines;
  std::vector<QWidget*> owners;
  DAlert::SetModalRunner([&](QDialog& dialog) {
    owners.push_back(dialog.parentWidget());
    dialog.reject();
  });
  tavrel::test::LogCapture log;
  window->ShowError("Disk full.");
  window->ShowWarning("Careful.", "Really.");
  // The starting text tells a completion that was never called from one called with the empty
  // answer.
  std::string answer = "none";
  window->RunAlertWithButtons("Ask", "Sure?", "", {"No", "Yes"}, [&](std::string title) { answer = title; });
  DAlert::SetModalRunner(nullptr);
  EXPECT_TRUE(
      log.Contains("Alert: Error: Disk full. Try again. If the problem continues, contact technical support.\n"))
      << log.Text();
  EXPECT_TRUE(log.Contains("Alert: Warning: Careful. Really.\n"));
  EXPECT_EQ(answer, "");
  // Three alerts were shown, so three entries are expected, and the window's widget is the parent
  // in each.
  EXPECT_EQ(owners, (std::vector<QWidget*>(3, window->GetPlatformWindow())));
}

}  // namespace
