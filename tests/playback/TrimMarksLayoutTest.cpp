#include "playback/display/TrimMarksLayout.h"

#include <gtest/gtest.h>

using Tavrel::TrimMarksLayout;

namespace tavrel::test {
namespace {

TEST(TrimMarks, ShadesAndHandlesFollowTheTrimPointsAlongTheTrack) {
  // Track 200 wide centred at 150: from 50 to 250. End 1000, in at 250, last kept at 900.
  const TrimMarksLayout l = TrimMarksLayout::Compute(true, 1000, 250, 900, 150.0, 20.0, 200.0);
  EXPECT_TRUE(l.in.visible);
  EXPECT_DOUBLE_EQ(l.in.width, 50.0);
  EXPECT_DOUBLE_EQ(l.in.x, 50.0);
  EXPECT_TRUE(l.out.visible);
  EXPECT_DOUBLE_EQ(l.out.width, 20.0);
  EXPECT_DOUBLE_EQ(l.out.x, 250.0);
  EXPECT_TRUE(l.handlesVisible);
  EXPECT_DOUBLE_EQ(l.inHandleX, 100.0);
  EXPECT_DOUBLE_EQ(l.outHandleX, 230.0);
  EXPECT_DOUBLE_EQ(l.y, 20.0);
}

TEST(TrimMarks, UntrimmedEndsHideTheirShadesAndNoEndHidesEverything) {
  // No trim-in, and a last frame below 1 tick counts as the end itself.
  TrimMarksLayout l = TrimMarksLayout::Compute(true, 1000, 0, 0, 150.0, 20.0, 200.0);
  EXPECT_FALSE(l.in.visible);
  EXPECT_FALSE(l.out.visible);
  EXPECT_TRUE(l.handlesVisible);
  EXPECT_DOUBLE_EQ(l.inHandleX, 50.0);
  EXPECT_DOUBLE_EQ(l.outHandleX, 250.0);

  for (int64_t end : {0, -5}) {
    l = TrimMarksLayout::Compute(true, end, 250, 900, 150.0, 20.0, 200.0);
    EXPECT_FALSE(l.in.visible);
    EXPECT_FALSE(l.out.visible);
    EXPECT_FALSE(l.handlesVisible);
  }
  l = TrimMarksLayout::Compute(false, 1000, 250, 900, 150.0, 20.0, 200.0);
  EXPECT_FALSE(l.in.visible || l.out.visible || l.handlesVisible);
}

}  // namespace
}  // namespace tavrel::test
