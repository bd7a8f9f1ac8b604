/*
 * Pins down the results of convert and ToText between numbers, texts, colours, rectangles, sizes,
 * thicknesses, control sizes and object references. Where one check repeats over many inputs, a
 * table of cases feeds a parameterised test; the plain tests group the rest by source and target
 * kind. Failed conversions return a fallback value instead of throwing, so tests that care about
 * failures create a LogCapture before converting and compare the lines it collected. The text
 * table runs twice, the second time while a GermanLocale object holds the C runtime in a
 * decimal-comma locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "core/object/DObject.h"
#include "core/values/Convert.h"
#include "support/LogCapture.h"

using namespace Zell;
using tavrel::test::LogCapture;
using Zell::types::convert;
using Zell::types::ToText;

namespace {

// Serves only as an input: NaN is unequal to itself, so it could not be an expected value in
// EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares channel by channel with an absolute tolerance, because dividing by 255 or going through
// text need not return the same double. Text keeps six decimals of the channel times 255, so an
// arbitrary channel may come back wrong by about 2e-9, which is more than the tolerance. Test
// colours with short values: 0.1 is written as 25.500000 and loses nothing there.
void ExpectColorNear(const DColor& actual, const DColor& expected) {
  EXPECT_NEAR(actual.red, expected.red, 1e-9);
  EXPECT_NEAR(actual.green, expected.green, 1e-9);
  EXPECT_NEAR(actual.blue, expected.blue, 1e-9);
  EXPECT_NEAR(actual.alpha, expected.alpha, 1e-9);
}

// Switches the C runtime to a locale with a decimal comma for the life of the object, as Qt's
// application object does for a German user.
class GermanLocale {
 public:
  // A null locale name only queries the current setting. The answer is copied into a std::string
  // at once, since the next setlocale call may overwrite the buffer it points to.
  GermanLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    // setlocale returns null and leaves the locale as it was when the system lacks this one, so
    // tests have to ask Active() before relying on the comma.
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  // The locale belongs to the whole process, so it must be put back even when a test is skipped or
  // fails; otherwise later tests would print and parse with a comma.
  ~GermanLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool Active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

}  // namespace

// The texts written to XML and preferences. Run plain and under a decimal-comma locale.
struct TextCase {
  // Becomes the suffix of the test name, so it has to be unique within the table and use only
  // letters, digits and underscores.
  const char* name;
  // A function rather than a finished string, so that the conversion runs inside the test body
  // under the locale set there. A string computed while the table is initialised would never meet
  // the German locale. Only lambdas without captures convert to this pointer type.
  std::string (*write)();
  std::string expected;
};
// GoogleTest finds this overload through the argument's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Colour channels are scaled by 255 and written with six decimals, so 0.5 becomes 127.500000, and
// alpha is left out when it is 1. Rectangles and thicknesses use the same fixed form, but sizes
// and plain doubles keep six significant digits: 1234567 turns into 1.23457e+06. ToText takes the
// number of significant digits, so 44.09999 with 4 rounds to 44.10 and drops the trailing zero. A
// rectangle holding 1e300 would need over 300 digits and gives an empty text. The two parsing
// cases read before they write, which tests both directions under the locale.
const TextCase kTexts[] = {
    {"OpaqueColour", [] { return convert<std::string>(DColor(1, 0, 0, 1)); }, "255.000000,0.000000,0.000000"},
    {"TranslucentColour", [] { return convert<std::string>(DColor(1, 0, 0, 0.5)); },
     "255.000000,0.000000,0.000000,127.500000"},
    {"Rect", [] { return convert<std::string>(DRect(0, 0, 1920, 1080)); }, "0.000000,0.000000,1920.000000,1080.000000"},
    {"Thickness", [] { return convert<std::string>(DThickness(1.5, -2, 0.25, 4)); },
     "1.500000,-2.000000,0.250000,4.000000"},
    {"Size", [] { return convert<std::string>(DSize(1920, 1080)); }, "1920,1080"},
    {"FractionalSize", [] { return convert<std::string>(DSize(0.5, 2.25)); }, "0.5,2.25"},
    {"LargeSizeLosesDigits", [] { return convert<std::string>(DSize(1234567, 1)); }, "1.23457e+06,1"},
    {"Double", [] { return convert<std::string>(0.7000000000000001); }, "0.7"},
    {"DoubleWhole", [] { return convert<std::string>(1920.0); }, "1920"},
    {"DoubleSmall", [] { return convert<std::string>(0.00001); }, "1e-05"},
    {"DoubleNegative", [] { return convert<std::string>(-2.5); }, "-2.5"},
    {"DoubleToFourDigits", [] { return ToText(22.05, 4); }, "22.05"},
    {"DoubleToFourDigitsRounded", [] { return ToText(44.09999, 4); }, "44.1"},
    {"DoubleToFourDigitsLarge", [] { return ToText(1234567.0, 4); }, "1.235e+06"},
    {"Int", [] { return convert<std::string>(-12); }, "-12"},
    {"Int64", [] { return convert<std::string>(int64_t{-9000000000}); }, "-9000000000"},
    {"True", [] { return convert<std::string>(true); }, "1"},
    {"False", [] { return convert<std::string>(false); }, "0"},
    {"FourCC", [] { return convert<std::string>(0x70617373u); }, "pass"},
    {"FourCCZero", [] { return convert<std::string>(0u); }, ""},
    {"ControlSize", [] { return convert<std::string>(DControlSize::Mini); }, "Mini"},
    {"UnknownControlSize", [] { return convert<std::string>(static_cast<DControlSize>(7)); }, "Normal"},
    {"Object", [] { return convert<std::string>(DCreate<DObject>()); }, ""},
    {"HugeRectDropped", [] { return convert<std::string>(DRect(1e300, 0, 0, 0)); }, ""},
    {"ParsedDoubleUnderLocale", [] { return convert<std::string>(convert<double>("2.5")); }, "2.5"},
    {"ParsedRectUnderLocale", [] { return convert<std::string>(convert<DRect>("1.5,2.5,3,4")); },
     "1.500000,2.500000,3.000000,4.000000"},
};

class ConvertTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ConvertTextTest, Writes) { EXPECT_EQ(GetParam().write(), GetParam().expected); }

// The locale object has to exist before write() is called and lives until the comparison is done.
// A parser that followed the locale would stop at the dot in "2.5" and give 2.
TEST_P(ConvertTextTest, WritesTheSameUnderDecimalCommaLocale) {
  GermanLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(GetParam().write(), GetParam().expected);
}

// Names each run after its case, as in Cases/ConvertTextTest.Writes/Rect, instead of after its
// index.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertTextTest, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(ConvertTest, GermanLocaleReallyUsesDecimalComma) {
  GermanLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  char buffer[32];
  // Calls snprintf directly because its decimal separator follows the C locale, independently of
  // what convert does.
  std::snprintf(buffer, sizeof buffer, "%.1f", 2.5);
  EXPECT_STREQ(buffer, "2,5");  // guards the test above against a locale that changes nothing
}

// The log is checked once after the integer calls and again after the double, which pins the
// silence to the first two and the single line to the last. The empty source text leaves two
// spaces in a row in the message.
TEST(ConvertTest, EmptyTextIsZeroForIntSilentlyButLogsForDouble) {
  LogCapture log;
  EXPECT_EQ(convert<int>(""), 0);
  EXPECT_EQ(convert<int64_t>(""), 0);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(convert<double>(""), 0.0);
  // Has to be an ASSERT, since the next statement indexes the first line and would read past the
  // end of an empty vector.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "Cannot convert from  to double\n");
}

// Covers three ways to fail: no digits at all, a value outside the target range (3000000000 is
// above 2147483647, 1e999 above the largest double) and two signs in a row. Each gives zero, so
// only the log tells a failure from a real 0.
TEST(ConvertTest, UnreadableNumbersLogAndGiveZero) {
  LogCapture log;
  EXPECT_EQ(convert<int>("abc"), 0);
  EXPECT_EQ(convert<int>("3000000000"), 0);  // does not fit in 32 bits
  EXPECT_EQ(convert<int64_t>("x1"), 0);
  EXPECT_EQ(convert<double>("1e999"), 0.0);
  EXPECT_EQ(convert<int>("+-3"), 0);
  // Comparing the whole list checks the order and also that no call logged twice. The messages
  // name the fixed-width type, int32_t, although the caller asked for int.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Cannot convert from abc to int32_t\n", "Cannot convert from 3000000000 to int32_t\n",
                             "Cannot convert from x1 to int64_t\n", "Cannot convert from 1e999 to double\n",
                             "Cannot convert from +-3 to int32_t\n"}));
}

// Parsing skips leading blanks, reads the longest valid prefix and ignores the rest without
// logging. Text to int therefore stops at the dot in "3.9" and gives 3, while " 2.5e2xyz" as a
// double gives 250.
TEST(ConvertTest, ReadsNumbersLikeTheStandardParsers) {
  LogCapture log;
  EXPECT_EQ(convert<int>("12px"), 12);
  EXPECT_EQ(convert<int>("  -7"), -7);
  EXPECT_EQ(convert<int>("+5"), 5);
  EXPECT_EQ(convert<int>("3.9"), 3);
  // The lowest value has no positive counterpart in the same type, so a parser that reads the
  // digits first and negates afterwards would overflow here and in the 64-bit case below.
  EXPECT_EQ(convert<int>("-2147483648"), std::numeric_limits<int>::min());
  EXPECT_EQ(convert<int64_t>("9000000000"), 9000000000);
  EXPECT_EQ(convert<long long>("-9223372036854775808"), std::numeric_limits<long long>::min());
  EXPECT_EQ(convert<double>(" 2.5e2xyz"), 250.0);
  EXPECT_EQ(convert<double>("-.5"), -0.5);
  EXPECT_EQ(convert<double>("0x10"), 16.0);
  // The word for infinity is accepted silently, unlike "1e999", which overflows and is logged as
  // unreadable.
  EXPECT_TRUE(std::isinf(convert<double>("inf")));
  EXPECT_TRUE(log.Lines().empty());
}

struct BoolCase {
  const char* text;
  bool expected;
  // True when the text ends up in the integer parser and that parser rejects it; the test detects
  // this by the target type named in the message.
  bool logs;
};
void PrintTo(const BoolCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ConvertBoolTest : public testing::TestWithParam<BoolCase> {};

// A leading T or Y in either case means true, F or N false, whatever follows, so "Nope" is false.
// The numeric texts go by zero or not, which makes "2" true. For "x" the log shows a failed
// integer conversion, and the result is false.
TEST_P(ConvertBoolTest, FirstCharacterDecides) {
  LogCapture log;
  EXPECT_EQ(convert<bool>(std::string(GetParam().text)), GetParam().expected);
  EXPECT_EQ(log.Contains("to int32_t"), GetParam().logs);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertBoolTest,
                         testing::Values(BoolCase{"", false, false}, BoolCase{"T", true, false},
                                         BoolCase{"true", true, false}, BoolCase{"Yes", true, false},
                                         BoolCase{"y", true, false}, BoolCase{"F", false, false},
                                         BoolCase{"false", false, false}, BoolCase{"no", false, false},
                                         BoolCase{"Nope", false, false}, BoolCase{"1", true, false},
                                         BoolCase{"2", true, false}, BoolCase{"0", false, false},
                                         BoolCase{"x", false, true}));

// Comma-separated channels run from 0 to 255, and a single number is used for all three, giving an
// opaque grey. Names have to match in case: "Red" is found, "red" is not.
TEST(ConvertTest, ColourTexts) {
  EXPECT_EQ(convert<DColor>("255,0,0"), DColor(1, 0, 0, 1));
  ExpectColorNear(convert<DColor>("128"), DColor(128 / 255.0, 128 / 255.0, 128 / 255.0, 1));
  EXPECT_EQ(convert<DColor>("Red"), DColor::Red);
  EXPECT_EQ(convert<DColor>("Black"), DColor::Black);
  EXPECT_EQ(convert<DColor>("Green"), DColor::Green);
  EXPECT_EQ(convert<DColor>("Blue"), DColor::Blue);
  EXPECT_EQ(convert<DColor>("AlternatingRowBackgroundColor"), DColor::AlternatingRowBackgroundColor());
  // Unknown names, two channels and empty text all end as opaque black, not as a transparent
  // colour. "White" is among them, although DColor::White exists as a constant.
  for (const char* text : {"red", "White", "1,2", "", "junk"})
    EXPECT_EQ(convert<DColor>(text), DColor(0, 0, 0, 1)) << text;

  // Exact equality works here because 0.5 times 255 is 127.5, which the text holds exactly and
  // which divides back to 0.5.
  const DColor translucent(1, 0, 0, 0.5);
  EXPECT_EQ(convert<DColor>(convert<std::string>(translucent)), translucent);
  const DColor odd(0.1, 0.2, 0.3, 0.4);
  ExpectColorNear(convert<DColor>(convert<std::string>(odd)), odd);
}

// The count of numbers decides the meaning. Two give a rectangle its width and height at the
// origin, and give a thickness its first two sides, repeated for the others. One number fills a
// size or a thickness. Three fit neither a rectangle nor a thickness, and the result is all zeros
// rather than a partly filled value.
TEST(ConvertTest, StructureTexts) {
  EXPECT_EQ(convert<DRect>("10,20"), DRect(0, 0, 10, 20));
  EXPECT_EQ(convert<DRect>("1,2,3"), DRect(0, 0, 0, 0));
  EXPECT_EQ(convert<DRect>("1,2,3,4"), DRect(1, 2, 3, 4));
  EXPECT_EQ(convert<DSize>("7"), DSize(7, 7));
  EXPECT_EQ(convert<DSize>("1920,1080"), DSize(1920, 1080));
  EXPECT_EQ(convert<DSize>("x"), DSize(0, 0));
  EXPECT_EQ(convert<DThickness>("4,8"), DThickness(4, 8, 4, 8));
  EXPECT_EQ(convert<DThickness>("3"), DThickness(3, 3, 3, 3));
  EXPECT_EQ(convert<DThickness>("1,2,3"), DThickness(0, 0, 0, 0));
  EXPECT_EQ(convert<DThickness>("1, 2"), DThickness(1, 2, 1, 2));  // blank after the comma is fine
  EXPECT_EQ(convert<DThickness>("1 ,2"), DThickness(1, 1, 1, 1));  // blank before it stops the scan

  // A size does not survive the round trip through text when it needs more than six significant
  // digits: 1234567 is written as 1.23457e+06 and read back as 1234570. The fixed six decimals
  // used for the rectangle and thickness below keep their values intact.
  const DSize big(1234567, 1);
  EXPECT_NE(convert<DSize>(convert<std::string>(big)), big);
  const DRect rect(1.25, -3.5, 1234567, 0.125);
  EXPECT_EQ(convert<DRect>(convert<std::string>(rect)), rect);
  const DThickness thick(1234567.5, 2, 3, 4);
  EXPECT_EQ(convert<DThickness>(convert<std::string>(thick)), thick);
}

// Text is matched without regard to case for the lower-case names used here, and a digit in text
// counts as the number. Anything unknown falls back to Normal. The source type matters too: a
// signed 2 gives Mini, but the unsigned 2 gives Normal.
TEST(ConvertTest, ControlSizes) {
  EXPECT_EQ(convert<DControlSize>("small"), DControlSize::Small);
  EXPECT_EQ(convert<DControlSize>("Large"), DControlSize::Normal);
  EXPECT_EQ(convert<DControlSize>("2"), DControlSize::Mini);
  EXPECT_EQ(convert<DControlSize>("mini"), DControlSize::Mini);
  EXPECT_EQ(convert<DControlSize>(""), DControlSize::Normal);
  EXPECT_EQ(convert<DControlSize>(1), DControlSize::Small);
  EXPECT_EQ(convert<DControlSize>(5), DControlSize::Normal);
  EXPECT_EQ(convert<DControlSize>(int64_t{2}), DControlSize::Mini);
  EXPECT_EQ(convert<DControlSize>(2u), DControlSize::Normal);
  EXPECT_EQ(convert<DControlSize>(DObjectVector{}), DControlSize::Normal);
}

// Doubles are cut towards zero, and integers that do not fit keep their low 32 bits, so
// 0x100000005 becomes 5. Unsigned sources widen without a sign, so 4294967295 stays positive as
// int64_t but turns into -1 as int.
TEST(ConvertTest, NumbersToNumbers) {
  EXPECT_EQ(convert<int>(3.9), 3);
  EXPECT_EQ(convert<int>(-3.9), -3);
  EXPECT_EQ(convert<int64_t>(-2.9), -2);
  // C++ leaves a direct cast of a negative double to unsigned undefined, yet the result here is
  // fixed to wrap like the integer -1 below.
  EXPECT_EQ(convert<unsigned int>(-1.0), 4294967295u);
  EXPECT_EQ(convert<unsigned int>(-1), 4294967295u);
  EXPECT_EQ(convert<int>(4294967295u), -1);
  EXPECT_EQ(convert<int>(int64_t{0x100000005}), 5);
  EXPECT_EQ(convert<unsigned int>(int64_t{0x1FFFFFFFF}), 0xFFFFFFFFu);
  EXPECT_EQ(convert<int64_t>(-1), -1);
  EXPECT_EQ(convert<int64_t>(4294967295u), 4294967295);
  // Two to the 53rd is the end of the range in which a double holds each integer exactly.
  EXPECT_EQ(convert<double>(int64_t{1} << 53), 9007199254740992.0);
  EXPECT_EQ(convert<int>(true), 1);
  EXPECT_EQ(convert<double>(false), 0.0);
  EXPECT_TRUE(convert<bool>(-7));
  EXPECT_FALSE(convert<bool>(0u));
  // The fraction is cut off before the test for zero, so 0.5 is false while -1.0 is true.
  EXPECT_FALSE(convert<bool>(0.5));
  EXPECT_TRUE(convert<bool>(-1.0));
  // int64_t is long on some platforms, which makes long long a distinct type that needs its own
  // conversion.
  EXPECT_EQ(convert<long long>(int64_t{42}), 42);
}

// Out-of-range doubles saturate instead of being undefined behaviour (checked under UBSan).
struct SaturateCase {
  const char* name;
  double value;
  int asInt;
  int64_t asInt64;
};
void PrintTo(const SaturateCase& c, std::ostream* os) { *os << c.name; }

class ConvertSaturateTest : public testing::TestWithParam<SaturateCase> {};

// Sends the same value in directly and inside a rectangle and a size. Both dimensions are equal,
// so their mean is the value itself, and NaN and infinity reach the final step unchanged. The bool
// has to agree with the saturated int, which makes NaN false and both infinities true. The
// unsigned conversion is only run; its result is not compared.
TEST_P(ConvertSaturateTest, Saturates) {
  const SaturateCase& c = GetParam();
  EXPECT_EQ(convert<int>(c.value), c.asInt);
  EXPECT_EQ(convert<int64_t>(c.value), c.asInt64);
  EXPECT_EQ(convert<int>(DRect(0, 0, c.value, c.value)), c.asInt);
  EXPECT_EQ(convert<int>(DSize(c.value, c.value)), c.asInt);
  EXPECT_EQ(convert<bool>(c.value), c.asInt != 0);
  (void)convert<unsigned int>(c.value);
}

// 3e9 separates the two integer widths: it saturates as int but fits int64_t and comes through
// unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertSaturateTest,
                         testing::Values(SaturateCase{"NaN", kNaN, 0, 0},
                                         SaturateCase{"PlusInfinity", kInf, std::numeric_limits<int>::max(),
                                                      std::numeric_limits<int64_t>::max()},
                                         SaturateCase{"MinusInfinity", -kInf, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int64_t>::min()},
                                         SaturateCase{"AboveInt32", 3e9, std::numeric_limits<int>::max(), 3000000000},
                                         SaturateCase{"BelowInt64", -1e30, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int64_t>::min()}),
                         [](const testing::TestParamInfo<SaturateCase>& info) { return info.param.name; });

// A structure is reduced to one number by averaging: width and height for sizes and rectangles,
// all four sides for a thickness, and for a colour the three channels times alpha, so (1 + 0.5 +
// 0) / 3 * 0.5 is 0.25. A rectangle's origin plays no part. To int, a size rounds but a rectangle
// cuts, so 3 by 4 gives 4 for one and 3 for the other.
TEST(ConvertTest, StructuresToNumbers) {
  EXPECT_EQ(convert<int>(DSize(3, 4)), 4);  // 3.5 rounded away from zero
  EXPECT_EQ(convert<int>(DSize(-3, -2)), -3);
  EXPECT_EQ(convert<int64_t>(DSize(3, 4)), 4);
  EXPECT_EQ(convert<int>(DRect(0, 0, 3, 4)), 3);
  EXPECT_EQ(convert<double>(DRect(9, 9, 3, 4)), 3.5);
  EXPECT_EQ(convert<double>(DThickness(1, 2, 3, 4)), 2.5);
  EXPECT_DOUBLE_EQ(convert<double>(DColor(1, 0.5, 0, 0.5)), 0.25);
  EXPECT_EQ(convert<int>(DColor::White), 1);
  EXPECT_TRUE(convert<bool>(DColor::White));
  // The mean of 1, 1 and 0.9 is below 1 and is cut to 0, so even a nearly white colour counts as
  // false.
  EXPECT_FALSE(convert<bool>(DColor(1, 1, 0.9, 1)));
  // Unsigned is a target that structures do not reach: the result is 0, whatever they hold.
  EXPECT_EQ(convert<unsigned int>(DSize(10, 10)), 0u);
  EXPECT_EQ(convert<unsigned int>(DColor::White), 0u);
}

// The source type sets the scale. An integer is a 0 to 255 grey level, a double is the channel
// value itself, and a bool fills all four channels, so false is fully transparent. Unsigned
// sources give the default structure.
TEST(ConvertTest, NumbersToStructures) {
  ExpectColorNear(convert<DColor>(128), DColor(128 / 255.0, 128 / 255.0, 128 / 255.0, 1));
  EXPECT_EQ(convert<DColor>(128), convert<DColor>(int64_t{128}));
  EXPECT_EQ(convert<DColor>(0.5), DColor(0.5, 0.5, 0.5, 1));
  EXPECT_EQ(convert<DColor>(true), DColor(1, 1, 1, 1));
  EXPECT_EQ(convert<DColor>(false), DColor(0, 0, 0, 0));
  EXPECT_EQ(convert<DColor>(5u), DColor());
  EXPECT_EQ(convert<DRect>(7), DRect(0, 0, 7, 7));
  // A double fills all four fields of a rectangle, whereas an integer or bool sets only width and
  // height and leaves the origin at zero.
  EXPECT_EQ(convert<DRect>(2.5), DRect(2.5, 2.5, 2.5, 2.5));
  EXPECT_EQ(convert<DRect>(true), DRect(0, 0, 1, 1));
  EXPECT_EQ(convert<DSize>(int64_t{3}), DSize(3, 3));
  EXPECT_EQ(convert<DThickness>(2), DThickness(2, 2, 2, 2));
  EXPECT_EQ(convert<DThickness>(9u), DThickness());
}

// Three pairings carry data over: a size becomes a rectangle at the origin or a repeated
// thickness, and a rectangle becomes a size by dropping its origin. The others tested here give a
// default value without using the source.
TEST(ConvertTest, StructuresToStructures) {
  EXPECT_EQ(convert<DRect>(DSize(3, 4)), DRect(0, 0, 3, 4));
  EXPECT_EQ(convert<DThickness>(DSize(3, 4)), DThickness(3, 4, 3, 4));
  EXPECT_EQ(convert<DSize>(DRect(1, 2, 3, 4)), DSize(3, 4));
  EXPECT_EQ(convert<DColor>(DRect(1, 2, 3, 4)), DColor());
  EXPECT_EQ(convert<DRect>(DColor::White), DRect());
  EXPECT_EQ(convert<DRect>(DThickness(1, 2, 3, 4)), DRect());
  EXPECT_EQ(convert<DSize>(DThickness(1, 2, 3, 4)), DSize());
  EXPECT_EQ(convert<DThickness>(DRect(1, 2, 3, 4)), DThickness());
}

// Single references and lists convert into each other: a reference becomes a list of one, a list
// gives its first element, and an empty list gives null.
TEST(ConvertTest, ObjectReferences) {
  const auto object = DCreate<DObject>();
  const std::shared_ptr<DObject> null;

  EXPECT_EQ(convert<std::weak_ptr<DObject>>(object).lock(), object);
  EXPECT_EQ(convert<DObjectVector>(object), DObjectVector{object});
  EXPECT_EQ(convert<DObjectVector>(null), DObjectVector{nullptr});  // one null element, not empty
  EXPECT_TRUE(convert<bool>(object));
  EXPECT_FALSE(convert<bool>(null));

  std::weak_ptr<DObject> weak = object;
  EXPECT_EQ(convert<std::shared_ptr<DObject>>(weak), object);
  EXPECT_EQ(convert<DObjectVector>(weak), DObjectVector{object});
  // Only a shared pointer converts to bool by whether it is set. A weak pointer to a live object
  // and a list with elements are both false.
  EXPECT_FALSE(convert<bool>(weak));

  const DObjectVector list{object, DCreate<DObject>()};
  EXPECT_EQ(convert<std::shared_ptr<DObject>>(list), object);
  EXPECT_EQ(convert<std::weak_ptr<DObject>>(list).lock(), object);
  EXPECT_EQ(convert<std::shared_ptr<DObject>>(DObjectVector{}), nullptr);
  EXPECT_TRUE(convert<std::weak_ptr<DObject>>(DObjectVector{}).expired());
  EXPECT_FALSE(convert<bool>(list));

  EXPECT_EQ(convert<int>(object), 0);
  EXPECT_EQ(convert<double>(list), 0.0);
  EXPECT_EQ(convert<DColor>(object), DColor());
  EXPECT_EQ(convert<std::string>(list), "");
  EXPECT_EQ(convert<std::shared_ptr<DObject>>("text"), nullptr);
  // Text is not split into elements; a list made from text or a number is empty, unlike one made
  // from a null reference.
  EXPECT_TRUE(convert<DObjectVector>(std::string("a,b")).empty());
  EXPECT_TRUE(convert<DObjectVector>(5).empty());

  weak.reset();
  std::weak_ptr<DObject> gone;
  {
    // The only owner dies at the end of the block, which leaves the outer weak pointer expired. It
    // then converts like a null reference, to null or to a list with one null element.
    auto temporary = DCreate<DObject>();
    gone = temporary;
  }
  EXPECT_EQ(convert<std::shared_ptr<DObject>>(gone), nullptr);
  EXPECT_EQ(convert<DObjectVector>(gone), DObjectVector{nullptr});
}

// The source has to stay usable after a conversion: text is not consumed by the parser, and the
// list keeps the element that was handed out.
TEST(ConvertTest, ConversionLeavesTheArgumentUnchanged) {
  std::string text = "1,2,3,4";
  (void)convert<DRect>(text);
  EXPECT_EQ(text, "1,2,3,4");
  EXPECT_EQ(convert<std::string>(text), text);
  DObjectVector list{DCreate<DObject>()};
  (void)convert<std::shared_ptr<DObject>>(list);
  EXPECT_EQ(list.size(), 1u);
}
