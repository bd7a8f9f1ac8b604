/*
 * Pins down the arithmetic of the rectangle, size and thickness types: insets, fitting to an
 * aspect ratio, containment and emptiness. Results are compared with exact equality, so new cases
 * need inputs whose results a double represents exactly. The NaN cases fix which branch is taken
 * when a comparison cannot be true.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/values/DRect.h"

using namespace Zell;

namespace {
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
}

TEST(GeometryTest, InsetAndOutsetAreInverse) {
  const DRect r(0, 0, 100, 50);
  const DThickness t(10, 5, 20, 15);
  // The thickness is given as left, top, right, bottom. The origin moves by left and top, and the
  // size loses both sides: 100 - 10 - 20 = 70 and 50 - 5 - 15 = 30.
  EXPECT_EQ(r.Inset(t), DRect(10, 5, 70, 30));
  EXPECT_EQ(r.Inset(t).Outset(t), r);
  // A single horizontal and vertical amount applies to both sides, so the width is 100 - 2 * 4 =
  // 92 and the height 50 - 2 * 2 = 46.
  EXPECT_EQ(DRect(10, 20, 100, 50).Inset(4, 2), DRect(14, 22, 92, 46));
  EXPECT_EQ(DRect(10, 20, 100, 50).Inset(DSize(4, 2)), DRect(14, 22, 92, 46));
  EXPECT_EQ(DRect(14, 22, 92, 46).Outset(4, 2), DRect(10, 20, 100, 50));
  EXPECT_EQ(DRect(14, 22, 92, 46).Outset(DSize(4, 2)), DRect(10, 20, 100, 50));
  EXPECT_EQ(DRect(0, 0, 5, 5).Inset(10, 10), DRect(10, 10, -15, -15));  // no clamping
}

TEST(GeometryTest, SizeArithmeticWithThickness) {
  const DThickness t(10, 5, 20, 15);
  EXPECT_EQ(DSize(100, 50) - t, DSize(70, 30));
  EXPECT_EQ(DSize(70, 30) + t, DSize(100, 50));
  // The operator returns the object itself, so the chain subtracts twice from s: 100 - 30 - 30 =
  // 40 and 50 - 20 - 20 = 10.
  DSize s(100, 50);
  (s -= t) -= t;
  EXPECT_EQ(s, DSize(40, 10));
  s += t;
  EXPECT_EQ(s, DSize(70, 30));
  EXPECT_EQ(DRect(DSize(3, 4)), DRect(0, 0, 3, 4));
}

struct AspectCase {
  const char* name;
  DRect into;
  DSize aspect;
  DRect expected;
};

void PrintTo(const AspectCase& c, std::ostream* os) { *os << c.name; }

class AspectFitTest : public testing::TestWithParam<AspectCase> {};

// The smaller of the two scales is used and the spare room is halved. For 4:3 in 1920 by 1080 the
// scales are 480 and 360, so the width is 4 * 360 = 1440 and x is (1920 - 1440) / 2 = 240.
TEST_P(AspectFitTest, FitsCentred) {
  const AspectCase& c = GetParam();
  EXPECT_EQ(c.into.AspectFit(c.aspect), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AspectFitTest,
    testing::Values(AspectCase{"FourByThreeIntoHd", {0, 0, 1920, 1080}, {4, 3}, {240, 0, 1440, 1080}},
                    AspectCase{"WideIntoSquare", {0, 0, 1000, 1000}, {2, 1}, {0, 250, 1000, 500}},
                    AspectCase{"SquareIntoSquareIsItself", {10, 20, 300, 300}, {7, 7}, {10, 20, 300, 300}},
                    AspectCase{"OffsetOrigin", {100, 50, 200, 100}, {1, 1}, {150, 50, 100, 100}},
                    // Zero aspect width: sx is infinite, so the width case gives 0 * sy.
                    AspectCase{"ZeroAspectWidth", {0, 0, 100, 100}, {0, 1}, {50, 0, 0, 100}}),
    [](const testing::TestParamInfo<AspectCase>& info) { return info.param.name; });

TEST(GeometryTest, AspectFitWithNaNRatioTakesWidthCase) {
  const DRect fitted = DRect(0, 0, 100, 100).AspectFit(DSize(kNotANumber, 1));
  EXPECT_EQ(fitted.origin.y, 0);
  EXPECT_EQ(fitted.size.height, 100);
  EXPECT_TRUE(std::isnan(fitted.size.width));
}

TEST(GeometryTest, ContainsIncludesEveryEdge) {
  const DRect r(10, 20, 30, 40);
  for (const DPoint corner : {DPoint(10, 20), DPoint(40, 20), DPoint(10, 60), DPoint(40, 60)})
    EXPECT_TRUE(r.Contains(corner)) << corner.x << "," << corner.y;
  EXPECT_FALSE(r.Contains(DPoint(9.999, 30)));
  EXPECT_FALSE(r.Contains(DPoint(40.001, 30)));
  EXPECT_FALSE(r.Contains(DPoint(20, 19.999)));
  EXPECT_FALSE(r.Contains(DPoint(20, 60.001)));
  EXPECT_FALSE(r.Contains(DPoint(kNotANumber, 30)));
  // With a negative width the right edge, 5, lies left of the origin, 10. No x can be at least 10
  // and at most 5, so nothing is inside.
  EXPECT_FALSE(DRect(10, 20, -5, 40).Contains(DPoint(10, 30)));
  EXPECT_FALSE(DRect(10, 20, -5, 40).Contains(DPoint(7, 30)));
  EXPECT_EQ(r.MaxY(), 60);
}

// Sizes and rectangles are empty when a dimension is zero or less, which NaN is not. A thickness
// is empty only when its four sides equal zero; -0.0 does, NaN does not.
TEST(GeometryTest, Emptiness) {
  EXPECT_TRUE(DRect(0, 0, 0, 10).IsEmpty());
  EXPECT_TRUE(DRect(0, 0, 10, -1).IsEmpty());
  EXPECT_FALSE(DRect(0, 0, kNotANumber, 10).IsEmpty());
  EXPECT_FALSE(DRect(0, 0, 1, 1).IsEmpty());
  EXPECT_TRUE(DSize(-1, 5).IsEmpty());
  EXPECT_FALSE(DSize(5, kNotANumber).IsEmpty());
  EXPECT_TRUE(DThickness(0, 0, 0, 0).IsEmpty());
  EXPECT_TRUE(DThickness(0, 0, 0, -0.0).IsEmpty());
  EXPECT_FALSE(DThickness(0, 0, 0.5, 0).IsEmpty());
  EXPECT_FALSE(DThickness(0, kNotANumber, 0, 0).IsEmpty());
}
