// A window controller reaching the views of its window by name.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/object/DObject.h"
#include "support/LogCapture.h"
#include "views/controls/DButton.h"
#include "views/view/DBaseView.h"
#include "views/view/DStandardViewTypes.h"
#include "QtApplication.h"
#include "ViewStandIns.h"
#include "WindowStandIns.h"

namespace {

using namespace Zell;
using tavrel::test::AttachedWindow;
using tavrel::test::StandInController;

// Each test gets a fresh controller and window holding a panel and two buttons, each with a name
// of its own. Expected views are looked up through the window and compared with what the
// controller returns.
class DWindowControllerViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    // The view types are registered before the window is built, because its XML refers to them by
    // element name.
    tavrel::test::RegisterStandIns();
    DStandardViewTypes::Register();
    window_ = AttachedWindow(R"(<Window><WidgetPanel><WidgetPanel Name="area"/><Button Name="go" Title="Go"/>)"
                             R"(<Button Name="stop" Title="Stop"/></WidgetPanel></Window>)",
                             controller_);
    // The controller searches the window it holds; one that was never given a window finds
    // nothing, as the tests below check.
    controller_->SetWindow(window_);
  }

  std::shared_ptr<StandInController> controller_ = DCreate<StandInController>();
  // Members are destroyed in reverse order, so the fixture lets go of the window before the
  // controller.
  std::shared_ptr<tavrel::test::StandInWindow> window_;
};

TEST_F(DWindowControllerViewsTest, FindsTheNamedViewOfItsWindow) {
  EXPECT_EQ(controller_->FindViewByName("area"), window_->FindViewByName("area"));
  EXPECT_NE(DCast<DButton>(controller_->FindViewByName("go")), nullptr);
  EXPECT_EQ(controller_->FindViewByName("nothing"), nullptr);
  EXPECT_EQ(controller_->FindViewByName(""), nullptr);
  // A controller without a window answers null instead of failing.
  EXPECT_EQ(DCreate<StandInController>()->FindViewByName("area"), nullptr);
}

TEST_F(DWindowControllerViewsTest, SetsVisibleAndEnabledOfNamedViews) {
  // The capture spans all four calls, so a view that is found must be changed without a message.
  tavrel::test::LogCapture log;
  controller_->SetViewVisiblility("area", false);
  controller_->SetViewEnabled("go", false);
  EXPECT_FALSE(window_->FindViewByName("area")->AsBoolForKeyPath("Visible"));
  EXPECT_FALSE(window_->FindViewByName("go")->AsBoolForKeyPath("Enabled"));
  controller_->SetViewVisiblility("area", true);
  controller_->SetViewEnabled("go", true);
  EXPECT_TRUE(window_->FindViewByName("area")->AsBoolForKeyPath("Visible"));
  EXPECT_TRUE(window_->FindViewByName("go")->AsBoolForKeyPath("Enabled"));
  EXPECT_EQ(log.Text(), "");
}

TEST_F(DWindowControllerViewsTest, AMissingViewIsLoggedAndNothingChanges) {
  tavrel::test::LogCapture log;
  controller_->SetViewVisiblility("gone", false);
  controller_->SetViewEnabled("gone", false);
  // The whole text is compared: one line for each call, in order, each naming its own method, and
  // nothing besides.
  EXPECT_EQ(log.Text(),
            "DWindowController::SetViewVisiblility : Can't find 'gone'\n"
            "DWindowController::SetViewEnabled : Can't find 'gone'\n");
  EXPECT_TRUE(window_->FindViewByName("area")->AsBoolForKeyPath("Visible"));
}

TEST_F(DWindowControllerViewsTest, FindsTheFirstViewWhosePropertyReadsAsTheValue) {
  EXPECT_EQ(controller_->FindViewByProperty("Title", "Stop"), window_->FindViewByName("stop"));
  // Name is matched like other properties, so this search and the one by name reach the same view.
  EXPECT_EQ(controller_->FindViewByProperty("Name", "go"), window_->FindViewByName("go"));
  EXPECT_EQ(controller_->FindViewByProperty("Title", "Pause"), nullptr);
  EXPECT_EQ(DCreate<StandInController>()->FindViewByProperty("Title", "Stop"), nullptr);
}

// The callback gets the view for each notification of its key; a missing view registers nothing.
TEST_F(DWindowControllerViewsTest, ObservingANamedViewCallsBackWithTheViewUntilItGoes) {
  auto observer = DCreate<DObject>();
  std::vector<std::shared_ptr<DObject>> seen;
  // The list is captured by reference, so it has to outlive the calls that set off notifications
  // below.
  controller_->ObserveView(observer, "go", "Enabled", [&](std::shared_ptr<DObject> view) { seen.push_back(view); });
  controller_->ObserveView(observer, "gone", "Enabled", [&](std::shared_ptr<DObject> view) { seen.push_back(view); });
  controller_->SetViewEnabled("go", false);
  // This view has the same key but is not observed, so its change must not reach the callback.
  controller_->SetViewEnabled("area", false);
  // Two registrations and two changes leave one entry: "gone" was never registered and "area" has
  // no observer, which leaves the change of "go".
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], window_->FindViewByName("go"));
}

}  // namespace
