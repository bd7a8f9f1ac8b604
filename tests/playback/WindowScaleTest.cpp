/*
 * Checks the arithmetic between a window's content size and its video scale, for a 1280 x 720
 * video above a fixed 60 unit row. Some cases turn a wanted scale into a content size within a
 * minimum and a usable frame, others read a scale back from a size or step it. The cases share
 * only these constants, so they can run in any order.
 */
#include "playback/display/WindowScale.h"

#include <gtest/gtest.h>

#include <vector>

using Zell::DSize;
using namespace Tavrel;

namespace tavrel::test {
namespace {

const DSize k720p(1280.0, 720.0);
constexpr double kScaleRow = 60.0;

TEST(WindowScale, TheUsableFrameLimitsTheScaleInItsTighterDirection) {
  // Width allows 1920 / 1280 = 1.5, height only (1040 - 60) / 720 = 1.3611, so height decides and
  // the asked 2.0 is cut.
  const auto fit = FitWindowScale(2.0, k720p, kScaleRow, DSize(), DSize(1920.0, 1040.0));
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->scale, 980.0 / 720.0, 1e-12);  // 1.3611...
  EXPECT_NEAR(fit->content.width, 1742.2, 0.05);
  EXPECT_DOUBLE_EQ(fit->content.height, 1040.0);
}

TEST(WindowScale, TheMinimumRaisesTheScaleButTheScreenWins) {
  struct Case {
    const char* name;
    double scale;
    DSize min, usable;
    double expected;
  };
  // Minimum width 640 / 1280 and minimum height (420 - 60) / 720 both give 0.5. With minimum 1600
  // and screen 960 the scale rises to 1.25, then drops to 0.75. A size with one side at or below
  // zero is ignored whole: height 500 alone would have cut 3.0.
  const std::vector<Case> cases = {
      {"fits as asked", 1.0, DSize(400, 300), DSize(1920, 1040), 1.0},
      {"raised to the minimum width", 0.25, DSize(640, 100), DSize(), 0.5},
      {"raised to the minimum height", 0.25, DSize(100, 420), DSize(), 0.5},
      {"screen below the minimum", 0.25, DSize(1600, 100), DSize(960, 1040), 0.75},
      {"fit fills the width", 1000.0, DSize(), DSize(1280, 2000), 1.0},
      {"empty limits ignored", 3.0, DSize(0, 500), DSize(-1, 500), 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fit = FitWindowScale(c.scale, k720p, kScaleRow, c.min, c.usable);
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->scale, c.expected);
    EXPECT_DOUBLE_EQ(fit->content.width, 1280.0 * c.expected);
    EXPECT_DOUBLE_EQ(fit->content.height, 720.0 * c.expected + kScaleRow);
  }
  EXPECT_FALSE(FitWindowScale(0.0, k720p, kScaleRow, DSize(), DSize()));
  EXPECT_FALSE(FitWindowScale(-1.0, k720p, kScaleRow, DSize(), DSize()));
}

TEST(WindowScale, StepsSnapToQuartersBelowOneAndHalvesAbove) {
  struct Case {
    double current;
    double up, down;
  };
  // A value between steps goes to the neighbouring step, so 0.8 gives 1.0 or 0.75. The lowest step
  // is 0.25, which also lifts 0.1 when stepping down.
  const std::vector<Case> cases = {
      {0.8, 1.0, 0.75}, {1.0, 1.5, 0.75}, {0.25, 0.5, 0.25}, {0.75, 1.0, 0.5},
      {1.5, 2.0, 1.0},  {1.2, 1.5, 1.0},  {0.1, 0.25, 0.25}, {3.0, 3.5, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    EXPECT_DOUBLE_EQ(NextWindowScale(c.current, +1), c.up);
    EXPECT_DOUBLE_EQ(NextWindowScale(c.current, -1), c.down);
    EXPECT_DOUBLE_EQ(NextWindowScale(c.current, 0), c.current);
  }
}

TEST(WindowScale, TheScaleReadBackIsRoundedToSixteenthsAndTheSmallerDirection) {
  struct Case {
    DSize content;
    double scale;
  };
  // 1330 x 840 gives 1.039 by width and 780 / 720 = 1.083 by height; the smaller is 16.6
  // sixteenths, rounded to 17 / 16 = 1.0625.
  const std::vector<Case> cases = {
      {DSize(1290, 780), 1.0}, {DSize(1280, 780), 1.0},    {DSize(960, 600), 0.75},
      {DSize(2560, 780), 1.0}, {DSize(1330, 840), 1.0625}, {DSize(800, 510), 0.625},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.width);
    EXPECT_DOUBLE_EQ(ScaleOfContent(c.content, k720p, kScaleRow), c.scale);
  }
}

TEST(WindowScale, NaturalSizeFallsBackToTheWindowMinimumThenToADefault) {
  EXPECT_EQ(NaturalVideoSize(k720p, DSize(300, 200), kScaleRow), k720p);
  // 240 - 60 leaves a height of 180, which is 320 wide at 16:9. A minimum height of 40 is less
  // than the row, hence the default in the next case.
  EXPECT_EQ(NaturalVideoSize(DSize(0, 720), DSize(318, 240), kScaleRow), DSize(320, 180));
  EXPECT_EQ(NaturalVideoSize(DSize(), DSize(318, 40), kScaleRow), DSize(640, 360));
  EXPECT_EQ(NaturalVideoSize(DSize(), std::nullopt, kScaleRow), DSize(640, 360));
}

TEST(WindowScale, StepsAreAllowedWhileTheContentIsInsideItsLimits) {
  const DSize min(400, 300), usable(1920, 1040);
  EXPECT_TRUE(CanStepContent(+1, DSize(1280, 780), min, usable));
  EXPECT_FALSE(CanStepContent(+1, DSize(1920, 780), min, usable));
  EXPECT_FALSE(CanStepContent(+1, DSize(1280, 1040), min, usable));
  EXPECT_TRUE(CanStepContent(+1, DSize(5000, 5000), min, DSize()));
  // Only the present size counts: one unit above the minimum still allows a step down, while
  // equality on one side forbids it.
  EXPECT_TRUE(CanStepContent(-1, DSize(401, 301), min, usable));
  EXPECT_FALSE(CanStepContent(-1, DSize(400, 780), min, usable));
  EXPECT_TRUE(CanStepContent(-1, DSize(10, 10), DSize(), usable));
  EXPECT_FALSE(CanStepContent(0, DSize(1280, 780), min, usable));
}

TEST(WindowScale, AtScaleAllowsHalfAUnit) {
  EXPECT_TRUE(IsVideoAtScale(DSize(1280.5, 719.5), k720p, 1.0));
  EXPECT_FALSE(IsVideoAtScale(DSize(1280.6, 720), k720p, 1.0));
  EXPECT_TRUE(IsVideoAtScale(DSize(640, 360), k720p, 0.5));
  EXPECT_FALSE(IsVideoAtScale(DSize(640, 361), k720p, 0.5));
}

TEST(WindowScale, MinimumForAWidthKeepsTheVideoAspectAboveTheRow) {
  // Sizes round up: 400.2 becomes 401, and its 16:9 height of about 225.1 becomes 226, plus 60 is
  // 286.
  EXPECT_EQ(MinSizeForWidth(400.2, DSize(300, 200), k720p, kScaleRow), DSize(401, 286));
  EXPECT_EQ(MinSizeForWidth(0.0, DSize(320, 200), k720p, kScaleRow), DSize(320, 240));
}

}  // namespace
}  // namespace tavrel::test
