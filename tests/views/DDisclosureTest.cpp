// The disclosure: a click shows or hides the view it names in its window, animated or at once, and
// a binding turns the triangle the same way.

#include "views/controls/DDisclosure.h"

#include <gtest/gtest.h>

#include <QTest>

#include "views/controls/DOSDisclosure.h"
#include "views/view/DAnimationStack.h"
#include "views/view/DStandardViewTypes.h"
#include "QtApplication.h"
#include "ViewStandIns.h"
#include "WindowStandIns.h"

namespace {

using namespace Zell;
using tavrel::test::AttachedWindow;
using tavrel::test::StandInController;

// Each test loads a window with a disclosure and, beside it, a hidden panel named "details", then
// turns the disclosure by click, by value or by binding and looks at the panel.
class DDisclosureTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::RegisterStandIns();
    DStandardViewTypes::Register();
  }

  // The attributes are pasted into the Disclosure element, so they must be written as markup. The
  // controller is handed over as well, which lets a binding such as {Busy} find its value.
  std::shared_ptr<tavrel::test::StandInWindow> Window(const std::string& disclosureAttributes) {
    return AttachedWindow(R"(<Window><WidgetPanel><Disclosure Name="d" )" + disclosureAttributes +
                              R"(/><WidgetPanel Name="details" Visible="false"/></WidgetPanel></Window>)",
                          controller_);
  }

  // Kept by the fixture so that a test can change the bound property after the window has been
  // loaded.
  std::shared_ptr<StandInController> controller_ = DCreate<StandInController>();
};

// The value, the triangle and the target's visibility have to change together, so the first click
// checks all three.
TEST_F(DDisclosureTest, AClickShowsTheTargetAndAnotherHidesIt) {
  auto window = Window(R"(TargetView="details")");
  auto disclosure = DCast<DDisclosure>(window->FindViewByName("d"));
  ASSERT_NE(disclosure, nullptr);
  auto details = window->FindViewByName("details");
  QTest::mouseClick(disclosure->Widget(), Qt::LeftButton);
  EXPECT_TRUE(disclosure->value_());
  EXPECT_TRUE(disclosure->Widget()->IsExpanded());
  EXPECT_TRUE(details->visible_());
  QTest::mouseClick(disclosure->Widget(), Qt::LeftButton);
  EXPECT_FALSE(disclosure->value_());
  EXPECT_FALSE(details->visible_());
}

// A click on the disabled control changes neither value nor target. The second half enables it and
// clicks again, which shows that it was the disabled state that held the first click back.
TEST_F(DDisclosureTest, ADisclosureThatCannotBeUsedIgnoresClicks) {
  auto window = Window(R"(TargetView="details" Enabled="false")");
  auto disclosure = DCast<DDisclosure>(window->FindViewByName("d"));
  ASSERT_NE(disclosure, nullptr);
  EXPECT_FALSE(disclosure->Widget()->isEnabled());
  QTest::mouseClick(disclosure->Widget(), Qt::LeftButton);
  EXPECT_FALSE(disclosure->value_());
  EXPECT_FALSE(window->FindViewByName("details")->visible_());
  disclosure->enabled_ = true;
  QTest::mouseClick(disclosure->Widget(), Qt::LeftButton);
  EXPECT_TRUE(disclosure->value_());
}

TEST_F(DDisclosureTest, ABoundValueTurnsTheTriangleAndShowsTheTarget) {
  auto window = Window(R"(TargetView="details" Value="{Busy}")");
  auto disclosure = DCast<DDisclosure>(window->FindViewByName("d"));
  // Nothing is clicked here: changing the bound property alone has to turn the triangle and show
  // the target.
  controller_->busy = true;
  EXPECT_TRUE(disclosure->Widget()->IsExpanded());
  EXPECT_TRUE(window->FindViewByName("details")->visible_());
}

// The group is open just while the visibility changes, so it can't be seen from outside
// afterwards. With "0.25" one group is open at that moment, with "0" none, and in both cases none
// is left open at the end.
TEST_F(DDisclosureTest, AnAnimationDurationShowsTheTargetInsideAGroup) {
  for (const char* duration : {"0.25", "0"}) {
    auto window = Window(std::string(R"(TargetView="details" TargetViewAnimation=")") + duration + "\"");
    auto details = window->FindViewByName("details");
    // 99 is neither of the expected counts, so the check also fails if the observer is not called
    // at all.
    size_t groupsAtChange = 99;
    auto observer = DCreate<DObject>();
    // The observer runs during the change itself and records how many groups are open right then.
    details->AddObserver(observer, DBaseViewXp::kVisible, [&] { groupsAtChange = DAnimationStack::OpenGroups(); });
    DCast<DDisclosure>(window->FindViewByName("d"))->value_ = true;
    EXPECT_EQ(groupsAtChange, std::string(duration) == "0" ? 0u : 1u) << duration;
    EXPECT_TRUE(details->visible_()) << duration;
    EXPECT_EQ(DAnimationStack::OpenGroups(), 0u);
  }
}

TEST_F(DDisclosureTest, WithoutATargetOnlyTheTriangleTurns) {
  // One case names a view that the window doesn't have, the other names none. In both the triangle
  // turns and "details" stays hidden.
  for (const char* attributes : {R"(TargetView="nobody")", ""}) {
    auto window = Window(attributes);
    auto disclosure = DCast<DDisclosure>(window->FindViewByName("d"));
    disclosure->value_ = true;
    EXPECT_TRUE(disclosure->Widget()->IsExpanded()) << attributes;
    EXPECT_FALSE(window->FindViewByName("details")->visible_()) << attributes;
  }
}

TEST_F(DDisclosureTest, SmallIsDrawnAtThreeQuarters) {
  auto window = Window(R"(ControlSize="Small")");
  auto small = DCast<DDisclosure>(window->FindViewByName("d"));
  auto other = Window("");
  auto normal = DCast<DDisclosure>(other->FindViewByName("d"));
  // Cross-multiplied to compare 3/4 in whole numbers: widths of 12 and 16 would give 48 on both
  // sides, whereas a division could lose a remainder.
  EXPECT_EQ(small->Widget()->iconSize().width() * 4, normal->Widget()->iconSize().width() * 3);
  EXPECT_LT(small->calculatedMinSize_().width, normal->calculatedMinSize_().width);
}

}  // namespace
