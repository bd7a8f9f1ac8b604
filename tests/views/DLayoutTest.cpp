// The layout engine and its strategies on views without widgets: no Qt application, no display.

#include "views/layout/DLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "views/layout/DHorizontalLayout.h"
#include "views/layout/DLayeredLayout.h"
#include "views/layout/DVerticalLayout.h"
#include "ViewStandIns.h"

namespace {

using namespace Zell;
using tavrel::test::StandInPanel;
using tavrel::test::StandInSplitBar;

// The defaults describe a visible child that takes an equal share and needs no room of its own.
struct ChildShape {
  double minimum = 0.0;
  int weight = 1;
  bool visible = true;
};

// A container of the given layout and children, armed, then given its frame.
class LayoutFixture {
 public:
  // The axis letter says whether a shape's minimum is a width ('h') or a height ('v'). With
  // another letter the minimums are left out and the test sets them itself.
  LayoutFixture(const std::string& layout, const std::vector<ChildShape>& shapes, char axis, int gap = 0)
      : root(DCreate<StandInPanel>()) {
    root->layoutName_ = layout;
    root->gap_ = gap;
    for (const auto& shape : shapes) {
      auto child = DCreate<StandInPanel>();
      if (axis == 'h') child->minWidth_ = shape.minimum;
      if (axis == 'v') child->minHeight_ = shape.minimum;
      child->weight_ = shape.weight;
      child->visible_ = shape.visible;
      root->AddChild(child, -1);
      children.push_back(child);
    }
    // Comes last, when the children are complete. The tests then assign the root's frame, and that
    // is what arranges them.
    root->SetNeedsLayout();
  }

  // Sizes are listed in the order the children were added, with invisible ones included.
  std::vector<double> Widths() const {
    std::vector<double> widths;
    for (const auto& child : children) widths.push_back(child->frame_().size.width);
    return widths;
  }
  std::vector<double> Heights() const {
    std::vector<double> heights;
    for (const auto& child : children) heights.push_back(child->frame_().size.height);
    return heights;
  }

  std::shared_ptr<StandInPanel> root;
  std::vector<std::shared_ptr<StandInPanel>> children;
};

struct ShareCase {
  const char* name;
  std::vector<ChildShape> children;
  std::vector<double> widths;
};

class WeightShareTest : public testing::TestWithParam<ShareCase> {};

TEST_P(WeightShareTest, HorizontalStackOfWidth100) {
  LayoutFixture fixture("Horizontal", GetParam().children, 'h');
  fixture.root->frame_ = DRect(0, 0, 100, 20);
  EXPECT_EQ(fixture.Widths(), GetParam().widths);
}

// Each share is rounded and the remainder is carried to the next child, so the sum stays 100. For
// weights 1 and 2, 33.33 becomes 33 and 66.67 + 0.33 becomes 67. For three equal weights the carry
// makes the second 33.67, rounded to 34, and the third 33 again. A minimum of 80 exceeds the share
// of 50 and leaves 20 for the other. Minimums of 70 and 60 are both kept although they add up to
// 130.
INSTANTIATE_TEST_SUITE_P(
    Layout, WeightShareTest,
    testing::Values(ShareCase{"WeightsOneTwoCarryTheFraction", {{0, 1}, {0, 2}}, {33, 67}},
                    ShareCase{"ThreeEqualWeightsHandTheCarryToTheMiddle", {{0, 1}, {0, 1}, {0, 1}}, {33, 34, 33}},
                    ShareCase{"MinimumAboveItsSharePinsIt", {{80, 1}, {0, 1}}, {80, 20}},
                    ShareCase{"WeightZeroKeepsItsMinimum", {{30, 0}, {0, 1}}, {30, 70}},
                    ShareCase{"MinimumsLargerThanTheRoomOverflow", {{70, 1}, {60, 1}}, {70, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutTest, EqualLimitsKeepTheirSizeWhateverTheWeight) {
  LayoutFixture fixture("Horizontal", {{0, 5}, {0, 1}}, 'h');
  // An explicit width is both minimum and maximum, so the weight of 5, which alone would give 83,
  // has no effect.
  fixture.children[0]->SetDoubleForKeyPath("Width", 25.0);
  fixture.root->frame_ = DRect(0, 0, 100, 20);
  EXPECT_EQ(fixture.Widths(), (std::vector<double>{25, 75}));
}

// Three visible children have two gaps of 5, leaving 90, or 30 each. They start at 0, 35 and 70;
// the hidden child gets neither width nor gap.
TEST(LayoutTest, GapsAreReservedBetweenVisibleChildrenOnly) {
  LayoutFixture fixture("Horizontal", {{0, 1}, {0, 1}, {0, 1}, {0, 1, false}}, 'h', 5);
  fixture.root->frame_ = DRect(0, 0, 100, 20);
  EXPECT_EQ(fixture.Widths(), (std::vector<double>{30, 30, 30, 0}));
  EXPECT_EQ(fixture.children[1]->frame_().origin.x, 35);
  EXPECT_EQ(fixture.children[2]->frame_().origin.x, 70);
  // The stack's own minimum counts the two gaps between three visible children.
  fixture.children[0]->minWidth_ = 10.0;
  // The new minimum shows up here without a further call: 10 for the child plus 2 * 5 for the
  // gaps.
  EXPECT_EQ(fixture.root->calculatedMinSize_().width, 20.0);
}

// The children add up to 40 + 25 = 65 while the container is visible. Hidden, it has a maximum of
// zero too, so it cannot be given spare room either.
TEST(LayoutTest, InvisibleVerticalContainerCollapsesItsHeight) {
  LayoutFixture fixture("Vertical", {{40, 1}, {25, 1}}, 'v');
  EXPECT_EQ(fixture.root->calculatedMinSize_().height, 65.0);
  fixture.root->visible_ = false;
  EXPECT_EQ(fixture.root->calculatedMinSize_().height, 0.0);
  EXPECT_EQ(fixture.root->calculatedMaxSize_().height, 0.0);
}

struct AlignmentCase {
  const char* name;
  const char* alignment;
  double left;
  double x;
};

class CrossAlignmentTest : public testing::TestWithParam<AlignmentCase> {};

// The frame grows by the left margin, so the inner width stays 200 and the child has 150 to spare.
// "Right" puts all of it in front, an empty value half of it (75), and an unknown name none. With
// a margin of 10, "Right" gives 10 + 150 = 160.
TEST_P(CrossAlignmentTest, MaxWidth50InAVerticalStack200Wide) {
  LayoutFixture fixture("Vertical", {{10, 1}}, 'v');
  auto child = fixture.children[0];
  child->maxWidth_ = 50.0;
  child->alignment_ = std::string(GetParam().alignment);
  fixture.root->margin_ = DThickness(GetParam().left, 0, 0, 0);
  fixture.root->frame_ = DRect(0, 0, 200 + GetParam().left, 100);
  EXPECT_EQ(child->frame_().origin.x, GetParam().x);
  EXPECT_EQ(child->frame_().size.width, 50.0);
}

INSTANTIATE_TEST_SUITE_P(Layout, CrossAlignmentTest,
                         testing::Values(AlignmentCase{"Right", "Right", 0, 150}, AlignmentCase{"Empty", "", 0, 75},
                                         AlignmentCase{"Left", "Left", 0, 0},
                                         AlignmentCase{"RightWithMargin", "Right", 10, 160},
                                         AlignmentCase{"UnknownIsLeft", "Middle", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A split container: first pane, bar, second pane.
struct SplitFixture {
  // The ratio is a fraction of the room without the bar, so 0.25 means a quarter. The bar's
  // minimum along the axis is its thickness.
  SplitFixture(const std::string& layout, double barMinimum, double ratio, char axis) {
    root = DCreate<StandInPanel>();
    root->layoutName_ = layout;
    first = DCreate<StandInPanel>();
    bar = DCreate<StandInSplitBar>();
    second = DCreate<StandInPanel>();
    bar->splitPercentage = ratio;
    if (axis == 'v') bar->minHeight_ = barMinimum;
    if (axis == 'h') bar->minWidth_ = barMinimum;
    root->AddChild(first, -1);
    root->AddChild(bar, -1);
    root->AddChild(second, -1);
    root->SetNeedsLayout();
  }
  std::shared_ptr<StandInPanel> root, first, second;
  std::shared_ptr<StandInSplitBar> bar;
};

// 200 - 6 leaves 194, and a quarter of that is 48.5, rounded to 49. Rounding to the even number
// would give 48. The second pane takes the rest: 200 - 49 - 6 = 145.
TEST(LayoutTest, VerticalSplitRoundsTheFirstPaneHalfAwayFromZero) {
  SplitFixture split("VerticalSplit", 6, 0.25, 'v');
  split.root->frame_ = DRect(0, 0, 120, 200);
  EXPECT_EQ(split.first->frame_(), DRect(0, 0, 120, 49));
  EXPECT_EQ(split.bar->frame_(), DRect(0, 49, 120, 6));
  EXPECT_EQ(split.second->frame_(), DRect(0, 55, 120, 145));
}

// The panes share 200. A tenth is 20, which the first pane's minimum lifts to 50. Once the second
// pane needs 180, only 20 remain for the first, less than its own minimum.
TEST(LayoutTest, SplitPanesKeepTheirMinimumsTheSecondWinning) {
  SplitFixture split("HorizontalSplit", 6, 0.1, 'h');
  split.first->minWidth_ = 50.0;
  split.root->frame_ = DRect(0, 0, 206, 30);
  EXPECT_EQ(split.first->frame_().size.width, 50.0);
  split.second->minWidth_ = 180.0;
  // One more in height makes this a resize, so the panes are laid out again.
  split.root->frame_ = DRect(0, 0, 206, 31);
  EXPECT_EQ(split.first->frame_().size.width, 20.0);
  EXPECT_EQ(split.second->frame_().size.width, 180.0);
}

// A bar of 6 in a height of 4 leaves nothing to share. The sizes must stop at zero instead of
// going negative, and the first pane's minimum of 10 does not apply.
TEST(LayoutTest, SplitWithoutRoomGivesTheFirstPaneNothing) {
  SplitFixture split("VerticalSplit", 6, 0.25, 'v');
  split.first->minHeight_ = 10.0;
  split.root->frame_ = DRect(0, 0, 50, 4);
  EXPECT_EQ(split.first->frame_().size.height, 0.0);
  EXPECT_EQ(split.bar->frame_().origin.y, 0.0);
  EXPECT_EQ(split.second->frame_().size.height, 0.0);
}

TEST(LayoutTest, SplitNeedsExactlyPaneBarPane) {
  SplitFixture split("VerticalSplit", 6, 0.25, 'v');
  split.root->frame_ = DRect(0, 0, 50, 200);
  ASSERT_EQ(split.first->frame_().size.height, 49.0);
  split.root->AddChild(DCreate<StandInPanel>(), -1);
  // Four children do not fit the pattern, so nothing is arranged. Otherwise the first pane would
  // now be 99, from 394 * 0.25 = 98.5.
  split.root->frame_ = DRect(0, 0, 50, 400);
  EXPECT_EQ(split.first->frame_().size.height, 49.0);  // left as it was
}

// Along the split the parts add up, 100 + 6 + 150 = 256; across it the larger minimum counts, 70.
TEST(LayoutTest, HorizontalSplitMinimumAddsThePanesAndTheBar) {
  SplitFixture split("HorizontalSplit", 6, 0.5, 'h');
  split.first->minWidth_ = 100.0;
  split.first->minHeight_ = 40.0;
  split.second->minWidth_ = 150.0;
  split.second->minHeight_ = 70.0;
  EXPECT_EQ(split.root->calculatedMinSize_(), DSize(256, 70));
  split.root->margin_ = DThickness(2, 0, 3, 0);
  // Recalculates after the margin change; the side margins add 2 + 3, which makes 261.
  split.root->CalculateMinMax();
  EXPECT_EQ(split.root->calculatedMinSize_().width, 261.0);
}

TEST(LayoutTest, LayeredTakesTheLargerOfEachDimensionRoundedUp) {
  LayoutFixture fixture("Layered", {{0, 1}, {0, 1}}, 'b');
  fixture.children[0]->minWidth_ = 30.2;
  fixture.children[0]->minHeight_ = 5.0;
  fixture.children[1]->minWidth_ = 10.0;
  fixture.children[1]->minHeight_ = 12.5;
  EXPECT_EQ(fixture.root->calculatedMinSize_(), DSize(31, 13));
  fixture.root->frame_ = DRect(0, 0, 80, 60);
  EXPECT_EQ(fixture.children[1]->frame_(), DRect(0, 0, 80, 60));
}

// Names are case-sensitive. An empty name means Horizontal, while an unknown one gives null.
TEST(LayoutTest, StrategyNamesAreExact) {
  EXPECT_EQ(DLayout::CreateByName("")->TypeName(), "Horizontal");
  for (const char* name : {"Vertical", "VerticalSplit", "Horizontal", "HorizontalSplit", "Layered"}) {
    auto layout = DLayout::CreateByName(name);
    ASSERT_NE(layout, nullptr) << name;
    EXPECT_EQ(layout->TypeName(), name);
  }
  EXPECT_EQ(DLayout::CreateByName("vertical"), nullptr);
  EXPECT_EQ(DLayout::CreateByName("Grid"), nullptr);
}

// Setting the name is enough to get another strategy, and the next resize uses it: two heights of
// 60 / 2 = 30 at the full width. After an unknown name Layout() is null, so callers must expect
// that, and the children keep their last frames.
TEST(LayoutTest, ChangingLayoutReplacesTheStrategyAndAnUnknownNameArrangesNothing) {
  LayoutFixture fixture("Horizontal", {{0, 1}, {0, 1}}, 'h');
  fixture.root->frame_ = DRect(0, 0, 100, 40);
  EXPECT_EQ(fixture.Widths(), (std::vector<double>{50, 50}));
  fixture.root->layoutName_ = std::string("Vertical");
  EXPECT_NE(DCast<DVerticalLayout>(fixture.root->Layout()), nullptr);
  fixture.root->frame_ = DRect(0, 0, 100, 60);
  EXPECT_EQ(fixture.Heights(), (std::vector<double>{30, 30}));
  EXPECT_EQ(fixture.Widths(), (std::vector<double>{100, 100}));

  fixture.root->layoutName_ = std::string("vertical");
  EXPECT_EQ(fixture.root->Layout(), nullptr);
  fixture.root->frame_ = DRect(0, 0, 10, 10);
  EXPECT_EQ(fixture.Heights(), (std::vector<double>{30, 30}));
}

TEST(LayoutTest, AMoveLeavesTheChildrenAResizeLaysThemOut) {
  LayoutFixture fixture("Horizontal", {{0, 1}}, 'h');
  fixture.root->frame_ = DRect(0, 0, 100, 40);
  const int layouts = fixture.root->layouts;
  fixture.root->frame_ = DRect(30, 30, 100, 40);
  EXPECT_EQ(fixture.root->layouts, layouts);
  fixture.root->frame_ = DRect(30, 30, 120, 40);
  EXPECT_EQ(fixture.root->layouts, layouts + 1);
  EXPECT_EQ(fixture.children[0]->frame_().size.width, 120.0);
}

TEST(LayoutTest, HiddenChildChangesDoNotReachTheParent) {
  LayoutFixture fixture("Horizontal", {{10, 1}, {20, 1, false}}, 'h');
  EXPECT_EQ(fixture.root->calculatedMinSize_().width, 10.0);
  fixture.children[1]->minWidth_ = 50.0;
  EXPECT_EQ(fixture.root->calculatedMinSize_().width, 10.0);
  // Showing the child brings in the minimum it was given while hidden: 10 + 50 = 60.
  fixture.children[1]->visible_ = true;
  EXPECT_EQ(fixture.root->calculatedMinSize_().width, 60.0);
}

// Both arguments are changed in place. The minimum's width is raised from 5 to 20 and its height
// lowered from 30 to the maximum of 10; the maximum is cut to 60 x 10.
TEST(LayoutTest, PinSizesToMinMaxClampsMeasuredSizes) {
  auto view = DCreate<StandInPanel>();
  view->minWidth_ = 20.0;
  view->maxWidth_ = 60.0;
  view->maxHeight_ = 10.0;
  DSize minimum(5, 30);
  DSize maximum(100, 100);
  view->PinSizesToMinMax(minimum, maximum);
  EXPECT_EQ(minimum, DSize(20, 10));
  EXPECT_EQ(maximum, DSize(60, 10));
}

TEST(LayoutTest, DistributionLeavesWhatItCouldNotGive) {
  DLayout::Items items(2);
  items[0].min = 0;
  items[0].max = 10;
  items[0].weight = 1;
  // A fixed item brings its size along and is not given a share, but its size still counts against
  // the room.
  items[1].min = items[1].max = items[1].size = 15;
  items[1].fixed = true;
  double space = 50;
  // The room is passed by reference and comes back as what is left: 50 - 15 for the fixed item -
  // 10 for the item that stops at its maximum = 25.
  DLayout::DistributeByWeight(items, space);
  EXPECT_EQ(items[0].size, 10);
  EXPECT_EQ(space, 25);
}

}  // namespace
