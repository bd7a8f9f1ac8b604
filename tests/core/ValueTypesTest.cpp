/*
 * Pins down the defaults, named constants, type traits and comparison operators of the value
 * types, and the removal of objects from a vector. The operators < and > on colours, points,
 * rectangles, sizes and thicknesses hold as soon as one component satisfies them. They are
 * therefore no ordering and must not be used for sorting or as the order of a map's keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/object/DObject.h"
#include "core/values/ValueTypes.h"

using namespace Zell;

TEST(ValueTypesTest, UnsetColourIsOpaqueBlackWhileTheBlackConstantIsTransparent) {
  const DColor unset = types::initialValue<DColor>();
  EXPECT_EQ(unset, DColor(0, 0, 0, 1));
  // The constant has alpha 0, so it cannot stand in for the unset colour, whose alpha is 1.
  EXPECT_EQ(DColor::Black, DColor(0, 0, 0, 0));
  EXPECT_NE(unset, DColor::Black);
}

// Code that relies on an unset value gets these: zero, false or empty for plain values, null for a
// strong pointer, an expired weak pointer, and Normal for the control size.
TEST(ValueTypesTest, InitialValues) {
  EXPECT_EQ(types::initialValue<int>(), 0);
  EXPECT_EQ(types::initialValue<unsigned int>(), 0u);
  EXPECT_EQ(types::initialValue<int64_t>(), 0);
  EXPECT_EQ(types::initialValue<double>(), 0.0);
  EXPECT_FALSE(types::initialValue<bool>());
  EXPECT_EQ(types::initialValue<std::string>(), "");
  EXPECT_EQ(types::initialValue<DRect>(), DRect(0, 0, 0, 0));
  EXPECT_EQ(types::initialValue<DSize>(), DSize(0, 0));
  EXPECT_EQ(types::initialValue<DThickness>(), DThickness(0, 0, 0, 0));
  EXPECT_EQ(types::initialValue<std::shared_ptr<DObject>>(), nullptr);
  EXPECT_TRUE(types::initialValue<std::weak_ptr<DObject>>().expired());
  EXPECT_TRUE(types::initialValue<DObjectVector>().empty());
  EXPECT_EQ(types::initialValue<DControlSize>(), DControlSize::Normal);
}

TEST(ValueTypesTest, NamedColours) {
  EXPECT_EQ(DColor::White, DColor(1, 1, 1, 1));
  EXPECT_EQ(DColor::Red, DColor(1, 0, 0, 1));
  EXPECT_EQ(DColor::Green, DColor(0, 1, 0, 1));
  EXPECT_EQ(DColor::Blue, DColor(0, 0, 1, 1));
  const DColor row = DColor::AlternatingRowBackgroundColor();
  // Components run from 0 to 1, so byte values are divided by 255. The quotients are compared with
  // a small tolerance, the whole numbers exactly.
  EXPECT_DOUBLE_EQ(row.red, 240 / 255.0);
  EXPECT_DOUBLE_EQ(row.green, 248 / 255.0);
  EXPECT_EQ(row.blue, 1.0);
  EXPECT_EQ(row.alpha, 1.0);
}

TEST(ValueTypesTest, Traits) {
  // Strong and weak pointers both count as objects, but only the shared pointer is strong. A
  // vector of objects is not itself an object.
  EXPECT_TRUE(types::isobject<std::shared_ptr<DObject>>());
  EXPECT_TRUE(types::isobject<std::weak_ptr<DObject>>());
  EXPECT_FALSE(types::isobject<int>());
  EXPECT_FALSE(types::isobject<DObjectVector>());
  EXPECT_TRUE(types::IsStrongObject<std::shared_ptr<DObject>>());
  EXPECT_FALSE(types::IsStrongObject<std::weak_ptr<DObject>>());
  EXPECT_FALSE(types::IsObjectVector<std::string>());
  EXPECT_FALSE(types::IsObjectVector<std::shared_ptr<DObject>>());
}

// The comparisons look at any component, so two values can each be "less" than the other.
TEST(ValueTypesTest, ColourComparisonsAreAnyComponentNotOrderings) {
  // Red makes a less than b (0.2 against 0.3) and green makes b less than a (0.1 against 0.9). As
  // >= is false wherever < is true, a > b holds here while a >= b does not.
  const DColor a(0.2, 0.9, 0.5, 1), b(0.3, 0.1, 0.5, 1);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b < a);
  EXPECT_TRUE(a > b);
  EXPECT_FALSE(a >= b);
  EXPECT_TRUE(a >= a);
  EXPECT_FALSE(a < a);
  EXPECT_FALSE(a > a);
}

TEST(ValueTypesTest, PointAndRectComparisons) {
  EXPECT_TRUE(DPoint(1, 2) < DPoint(2, 1));
  EXPECT_TRUE(DPoint(2, 1) < DPoint(1, 2));
  EXPECT_NE(DPoint(1, 2), DPoint(2, 1));

  const DRect a(0, 0, 10, 20), wider(0, 0, 11, 5);
  EXPECT_TRUE(a < wider);    // width is less
  EXPECT_TRUE(wider < a);    // height is less
  EXPECT_TRUE(a > wider);    // b < a
  EXPECT_FALSE(a >= wider);  // not (a < b)
  EXPECT_TRUE(a >= a);
  EXPECT_EQ(a, DRect(0, 0, 10, 20));
  EXPECT_NE(a, DRect(0, 1, 10, 20));
}

TEST(ValueTypesTest, SizeAndThicknessComparisons) {
  // Each size exceeds the other in one dimension, so both > checks hold, and wide >= tall fails
  // because 1 is less than 10 in the height.
  const DSize wide(10, 1), tall(1, 10);
  EXPECT_TRUE(wide > tall);
  EXPECT_TRUE(tall > wide);
  EXPECT_TRUE(wide < tall);
  EXPECT_FALSE(wide >= tall);
  EXPECT_TRUE(wide >= wide);
  EXPECT_TRUE(DSize(2, 2) >= DSize(1, 2));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is unequal to itself, so a size that holds one never equals even its own copy.
  EXPECT_NE(DSize(nan, 1), DSize(nan, 1));
  EXPECT_FALSE(DSize(nan, 1) == DSize(nan, 1));

  // The last side alone makes the first thickness greater (1 against 0), and the other three make
  // it less (0 against 5).
  EXPECT_TRUE(DThickness(0, 0, 0, 1) > DThickness(5, 5, 5, 0));
  EXPECT_TRUE(DThickness(0, 0, 0, 1) < DThickness(5, 5, 5, 0));
  EXPECT_TRUE(DThickness(1, 1, 1, 1) >= DThickness(1, 0, 1, 0));
  EXPECT_FALSE(DThickness(1, 0, 1, 0) >= DThickness(1, 1, 1, 1));
}

TEST(ValueTypesTest, RemoveObjectRemovesEveryOccurrenceAndKeepsOrder) {
  const auto a = DCreate<DObject>(), b = DCreate<DObject>(), c = DCreate<DObject>();
  // The object stands at the start, in the middle and at the end, so a removal that skipped an
  // element after erasing one, or stopped at the first match, would show. Removing it again finds
  // nothing and changes nothing.
  DObjectVector list{a, b, a, c, a};
  DRemoveObject(list, a);
  EXPECT_EQ(list, (DObjectVector{b, c}));
  DRemoveObject(list, a);
  EXPECT_EQ(list, (DObjectVector{b, c}));
  // Null is matched like any other pointer, which makes this a way to clear null entries from a
  // vector.
  DObjectVector withNull{nullptr, b, nullptr};
  DRemoveObject(withNull, nullptr);
  EXPECT_EQ(withNull, DObjectVector{b});
}
