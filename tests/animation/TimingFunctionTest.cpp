/*
 * Pins down the curves that turn linear progress into eased progress. Named or Create makes a
 * curve, and the tests then only read it through Evaluate and ControlPoint, so no test depends on
 * another. The table values belong to the approximation in use, so a more exact solver would fail
 * the rows near the flat ends.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "animation/core/TimingFunction.h"

using DesktopAnimation::TimingFunction;

namespace {

struct CurveCase {
  const char* name;
  double input;
  double expected;
  // googletest prints a failing row through this operator, for example as "easeIn at 0.9".
  friend std::ostream& operator<<(std::ostream& out, const CurveCase& c) { return out << c.name << " at " << c.input; }
};

class NamedCurveTest : public ::testing::TestWithParam<CurveCase> {};

// Values of the four-step rule; the exact curve differs next to the flat ends of "easeIn" (0.99 gives
// 0.983624 exactly) and "easeOut".
TEST_P(NamedCurveTest, MapsLinearProgressToTheFourStepValue) {
  const CurveCase& c = GetParam();
  // The expected values are rounded to six decimals, which alone can cost up to 5e-7.
  EXPECT_NEAR(TimingFunction::Named(c.name)->Evaluate(c.input), c.expected, 5e-7);
}

// Mirrored rows add up to 1: "easeInEaseOut" gives 0.135307 at 0.25 and 0.864693 at 0.75, and
// "easeIn" at 0.9 (0.843750) pairs with "easeOut" at 0.1 (0.156250).
INSTANTIATE_TEST_SUITE_P(Table, NamedCurveTest,
                         ::testing::Values(CurveCase{"default", 0.25, 0.141189}, CurveCase{"default", 0.5, 0.405423},
                                           CurveCase{"default", 0.75, 0.700401}, CurveCase{"easeIn", 0.5, 0.324815},
                                           CurveCase{"easeIn", 0.9, 0.843750}, CurveCase{"easeIn", 0.99, 0.983147},
                                           CurveCase{"easeIn", 0.999, 0.996085}, CurveCase{"easeOut", 0.5, 0.675185},
                                           CurveCase{"easeOut", 0.1, 0.156250},
                                           CurveCase{"easeInEaseOut", 0.25, 0.135307},
                                           CurveCase{"easeInEaseOut", 0.5, 0.5},
                                           CurveCase{"easeInEaseOut", 0.75, 0.864693}));

TEST(TimingFunctionTest, EveryNamedCurveMapsZeroToZeroAndOneToOne) {
  for (const char* name : {"default", "linear", "easeIn", "easeOut", "easeInEaseOut"}) {
    SCOPED_TRACE(name);
    const auto curve = TimingFunction::Named(name);
    EXPECT_EQ(curve->Evaluate(0.0), 0.0);
    // Zero must be exact for each curve, while the far end may carry rounding from the iteration.
    EXPECT_NEAR(curve->Evaluate(1.0), 1.0, 1e-12);
  }
  // A flat start ends the iteration before the first step: exactly 0, and exactly 1 at the far end.
  EXPECT_EQ(TimingFunction::Named("easeOut")->Evaluate(0.0), 0.0);
  EXPECT_EQ(TimingFunction::Named("easeIn")->Evaluate(1.0), 1.0);
}

// With x equal to y in both inner points the curve is the line y = x, so the input comes back
// exactly. Input outside 0 to 1 is not clamped.
TEST(TimingFunctionTest, ACurveOnTheDiagonalReturnsItsInputUnchanged) {
  const auto linear = TimingFunction::Named("linear");
  EXPECT_EQ(linear->Evaluate(-0.5), -0.5);
  EXPECT_EQ(linear->Evaluate(1.5), 1.5);
  EXPECT_EQ(linear->Evaluate(0.3), 0.3);
  EXPECT_EQ(TimingFunction::Create(0.7, 0.7, 0.2, 0.2)->Evaluate(2.0), 2.0);
}

TEST(TimingFunctionTest, ControlPointsRunFromOriginThroughTheInnerPointsToOneOne) {
  const auto curve = TimingFunction::Create(0.1, -0.2, 1.3, 0.4);  // taken unchecked
  EXPECT_EQ(curve->ControlPoint(0), Zell::DPoint(0.0, 0.0));
  EXPECT_EQ(curve->ControlPoint(1), Zell::DPoint(0.1, -0.2));
  EXPECT_EQ(curve->ControlPoint(2), Zell::DPoint(1.3, 0.4));
  EXPECT_EQ(curve->ControlPoint(3), Zell::DPoint(1.0, 1.0));
  // An index outside 0 to 3 answers the origin instead of throwing, so the result cannot be told
  // from that of point 0.
  EXPECT_EQ(curve->ControlPoint(4), Zell::DPoint(0.0, 0.0));
  EXPECT_EQ(curve->ControlPoint(-1), Zell::DPoint(0.0, 0.0));
}

TEST(TimingFunctionTest, NamedMakesANewCurveEachTimeAndThrowsForAnUnknownName) {
  const auto first = TimingFunction::Named("default");
  const auto second = TimingFunction::Named("default");
  // This compares pointers: the objects differ although the points below are equal.
  EXPECT_NE(first, second);
  for (int index = 0; index < 4; ++index) EXPECT_EQ(first->ControlPoint(index), second->ControlPoint(index));
  // Both inner points of "default" are (0.25, 0.1).
  EXPECT_EQ(first->ControlPoint(2), Zell::DPoint(0.25, 0.1));
  // The lookup has no fallback, not even for a name close to "easeInEaseOut".
  EXPECT_THROW(TimingFunction::Named("easeInOut"), std::out_of_range);
  EXPECT_THROW(TimingFunction::Named(""), std::out_of_range);
}

}  // namespace
