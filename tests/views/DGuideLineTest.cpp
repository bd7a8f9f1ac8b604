// Guide lines align views of different rows of one window; the window brackets each layout pass.

#include "views/layout/DGuideLine.h"

#include <gtest/gtest.h>

#include "core/xml/DObjectFactory.h"
#include "support/LogCapture.h"
#include "ViewStandIns.h"
#include "WindowStandIns.h"

namespace {

using namespace Zell;
using tavrel::test::AttachedWindow;
using tavrel::test::StandInController;

// Two rows, each a label and a field aligned to the guide line "G".
std::string TwoRows(const std::string& guide, const std::string& label1, const std::string& label2) {
  // The guide element goes in before the panels. Only row2 has a left margin, so its field starts
  // at 7 plus the width of label2, while the field of row1 starts at the width of label1. Both
  // fields name the line "G", and their minimums of 100 and 60 make the widest field 100.
  return R"(<Window DefaultSize="400,100">)" + guide + R"(<StandInPanel Layout="Vertical"><StandInPanel Name="row1">)" +
         label1 +
         R"(<StandInPanel Name="field1" MinWidth="100" GuideLine="G"/></StandInPanel>)"
         R"(<StandInPanel Name="row2" Margin="7,0,0,0">)" +
         label2 + R"(<StandInPanel Name="field2" MinWidth="60" GuideLine="G"/></StandInPanel></StandInPanel></Window>)";
}

class GuideLineTest : public testing::Test {
 protected:
  void SetUp() override { tavrel::test::RegisterStandIns(); }

  // Works in window coordinates, because the two fields sit in different rows and their own frames
  // are relative to those rows. A view that is not found gives -1, which fails the comparison
  // instead of dereferencing null.
  double WindowX(const std::shared_ptr<DWindowXp>& window, const std::string& name) {
    auto view = window->FindViewByName(name);
    return view ? view->FrameInWindow().origin.x : -1.0;
  }

  std::shared_ptr<StandInController> controller_ = DCreate<StandInController>();
};

TEST_F(GuideLineTest, FieldsOfRowsWithLabelsOfDifferentWidthsLineUp) {
  auto window = AttachedWindow(
      TwoRows(R"(<GuideLine Name="G" Alignment="Left"/>)", R"(<StandInPanel Name="label1" MinWidth="50"/>)",
              R"(<StandInPanel Name="label2" MinWidth="80"/>)"),
      controller_);
  // The wider label and its row's margin decide: 7 + 80.
  EXPECT_EQ(WindowX(window, "field1"), 87.0);
  EXPECT_EQ(WindowX(window, "field2"), 87.0);
  auto guide = window->GuideLineByName("G");
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->position, 87.0);
  EXPECT_EQ(guide->width_(), 100.0);
  // Each field is as wide as the widest field on the line.
  EXPECT_EQ(window->FindViewByName("field2")->frame_().size.width, 100.0);
}

// Weight 0 holds label2 at its 50, so field2 can get no further than 7 + 50 = 57 while row1 puts
// the line at 80. The missing 80 - 57 = 23 is the number in the message, and field1 still stands
// on the line.
TEST_F(GuideLineTest, AWeightZeroPredecessorIsNamedInTheMessage) {
  tavrel::test::LogCapture log;
  auto window = AttachedWindow(
      TwoRows(R"(<GuideLine Name="G" Alignment="Left"/>)", R"(<StandInPanel Name="label1" MinWidth="80"/>)",
              R"(<StandInPanel Name="label2" MinWidth="50" Weight="0"/>)"),
      controller_);
  EXPECT_TRUE(
      log.Contains("Can't align to GuideLine 'G' on field2 (23.000000). Try setting Weight on 'label2' non-zero.\n"))
      << log.Text();
  EXPECT_EQ(WindowX(window, "field1"), 80.0);
}

// Without label2 the guided field is the first child of row2 and starts at the margin, 7. The line
// is at 30, so 23 are missing and there is no view before the field that could be widened.
TEST_F(GuideLineTest, AGuidedFirstChildSuggestsASpacer) {
  tavrel::test::LogCapture log;
  AttachedWindow(TwoRows(R"(<GuideLine Name="G" Alignment="Left"/>)", R"(<StandInPanel MinWidth="30"/>)", ""),
                 controller_);
  EXPECT_TRUE(log.Contains("Can't align to GuideLine 'G' on field2 (23.0): Try adding a <Spacer/>.")) << log.Text();
}

// "Middle" is no known alignment, so the line has no effect and the weights decide: 400 / 2 = 200
// for each child, which is above both minimums, 50 and 100.
TEST_F(GuideLineTest, UnknownLinesAndAlignmentsStackAsUsual) {
  auto window = AttachedWindow(
      TwoRows(R"(<GuideLine Name="G" Alignment="Middle"/>)", R"(<StandInPanel Name="label1" MinWidth="50"/>)",
              R"(<StandInPanel Name="label2" MinWidth="80"/>)"),
      controller_);
  // Two flexible children share the row of 400.
  EXPECT_EQ(WindowX(window, "field1"), 200.0);
}

// Without the line the three children of a row would take 100 each and both guided views would end
// at 200, so 210 can only come from the line. The empty first panel takes up the room that is
// left.
TEST_F(GuideLineTest, RightLineKeepsFieldsAtOneDistanceFromTheRightEdge) {
  const std::string text = R"(<Window DefaultSize="300,60"><GuideLine Name="R" Alignment="Right"/>)"
                           R"(<StandInPanel Layout="Vertical">)"
                           R"(<StandInPanel><StandInPanel/><StandInPanel Name="a" MinWidth="20" GuideLine="R"/>)"
                           R"(<StandInPanel MinWidth="40"/></StandInPanel>)"
                           R"(<StandInPanel><StandInPanel/><StandInPanel Name="b" MinWidth="20" GuideLine="R"/>)"
                           R"(<StandInPanel MinWidth="90"/></StandInPanel></StandInPanel></Window>)";
  auto window = AttachedWindow(text, controller_);
  // The wider tail decides: both guided views end 90 from the right edge of 300.
  auto a = window->FindViewByName("a");
  auto b = window->FindViewByName("b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->FrameInWindow().origin.x + a->frame_().size.width, 210.0);
  EXPECT_EQ(b->FrameInWindow().origin.x + b->frame_().size.width, 210.0);
}

// The column depends on the labels and the margin, not on the window, so going from 400 to 500
// gives 87 again.
TEST_F(GuideLineTest, ContentResizeResetsPositionsButKeepsWidths) {
  auto window = AttachedWindow(
      TwoRows(R"(<GuideLine Name="G" Alignment="Left"/>)", R"(<StandInPanel Name="label1" MinWidth="50"/>)",
              R"(<StandInPanel Name="label2" MinWidth="80"/>)"),
      controller_);
  auto guide = window->GuideLineByName("G");
  window->SetContentSize(DSize(500, 100));
  // Laid out again for the new size: placed afresh at the same column.
  EXPECT_EQ(guide->position, 87.0);
  EXPECT_EQ(guide->width_(), 100.0);
  // A pass opened by hand starts with the change mark cleared. It is closed again by the matching
  // call, as the two bracket a pass.
  window->BeginGuideLineLayout();
  EXPECT_FALSE(guide->changed);
  window->EndGuideLineLayout();
}

// Both values start at -1, meaning not placed yet, and each is raised on its own: 8 and 4 stay
// below 10 and 5 and change nothing, while 8 and 6 raise the width alone, which is enough to set
// the mark. The mark is cleared by hand in between because a call that raises nothing would not
// show otherwise. The view argument may be null.
TEST(GuideLineObjectTest, UpdateOnlyRaisesAndMarksTheChange) {
  auto guide = DCreate<DGuideLine>();
  EXPECT_EQ(guide->position, -1.0);
  EXPECT_EQ(guide->width_(), -1.0);
  guide->Update(nullptr, 10, 5);
  EXPECT_TRUE(guide->changed);
  guide->changed = false;
  guide->Update(nullptr, 8, 4);
  EXPECT_FALSE(guide->changed);
  EXPECT_EQ(guide->position, 10.0);
  guide->Update(nullptr, 8, 6);
  EXPECT_TRUE(guide->changed);
  EXPECT_EQ(guide->width_(), 6.0);
}

}  // namespace
