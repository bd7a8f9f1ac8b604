/*
 * Tests the formatters that DFormatters() creates by name, and the DFormatter base class. A
 * table-driven suite writes one number into a Value object, lets a new formatter read it back
 * through a key path and compares the text. Separate tests cover the validity checks on typed
 * text, the creation and replacement of formatters by name, and the plain reading and writing of
 * the base class.
 */
#include "core/util/DFormatter.h"

#include <gtest/gtest.h>

#include "core/properties/DPropertyT.h"

namespace {

using namespace Zell;

// Offers the same number as a whole count and as seconds with a fraction, so that one table serves
// formatters of both sorts.
class Value : public DObject {
 public:
  DPropertyT<int64_t> count{this, "Count"};
  DPropertyT<double> seconds{this, "Seconds"};
};

struct FormatCase {
  const char* name;
  const char* formatter;
  double value;
  const char* text;
};

class FormatterTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatterTest, FormatsTheValueAtTheKeyPath) {
  const auto& c = GetParam();
  auto value = DCreate<Value>();
  // The cast drops the fraction: 2.5 is stored here as 2. Cases that need their fraction must
  // therefore be read through "Seconds".
  value->count = static_cast<int64_t>(c.value);
  value->seconds = c.value;
  auto formatter = DFormatters()->CreateFormatter(c.formatter);
  // Ends the test for a name that has no creator, before the null pointer would be used below.
  ASSERT_NE(formatter, nullptr);
  // Time codes and durations read seconds with their fraction.
  const bool seconds = std::string(c.formatter) == "SecondsTimecode" || std::string(c.formatter) == "DurationTime";
  EXPECT_EQ(formatter->FormatValue(value, seconds ? "Seconds" : "Count"), c.text);
}

// Bit rates pick their unit before rounding: 999999 is below a million, so it stays in Kbit and
// 999.999 rounds to 1000.0. Sizes step by 1000, since 1e12 gives 1.0 TB where steps of 1024 would
// stay below one. A duration moves to a larger unit only when that unit is exceeded: 3600 stays 60
// Minutes, while 86401 splits into 1 day and 1 second, with the empty parts left out. Time codes
// carry after rounding: 59.999 becomes 60.00 and so 00:01:00.00.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatterTest,
    ::testing::Values(FormatCase{"BitRateSmall", "BitRate", 999, "999 bit/s"},
                      FormatCase{"BitRateKilo", "BitRate", 1000, "1.0 Kbit/s"},
                      FormatCase{"BitRateMega", "BitRate", 1500000, "1.5 Mbit/s"},
                      FormatCase{"BitRateNegative", "BitRate", -1500, "-1.5 Kbit/s"},
                      FormatCase{"BitRateRangeBeforeRounding", "BitRate", 999999, "1000.0 Kbit/s"},
                      FormatCase{"BitRateStaysInTera", "BitRate", 1e15, "1000.0 Tbit/s"},
                      FormatCase{"SizeKilo", "HumanReadableSize", 1024, "1.0 KB"},
                      FormatCase{"SizeTera", "HumanReadableSize", 1e12, "1.0 TB"},
                      FormatCase{"SizeSmall", "HumanReadableSize", 12, "12 Bytes"},
                      FormatCase{"DurationAllParts", "DurationTime", 90061, "1 Days, 1 Hours, 1 Minutes, 1 Seconds"},
                      FormatCase{"DurationHour", "DurationTime", 3600, "60 Minutes"},
                      FormatCase{"DurationDay", "DurationTime", 86400, "24 Hours"},
                      FormatCase{"DurationDayAndSecond", "DurationTime", 86401, "1 Days, 1 Seconds"},
                      FormatCase{"DurationZero", "DurationTime", 0, ""},
                      FormatCase{"DurationNegative", "DurationTime", -5, ""},
                      // The seconds left keep their milliseconds, rounded, without trailing zeros.
                      FormatCase{"DurationFraction", "DurationTime", 1.089, "1.089 Seconds"},
                      FormatCase{"DurationHalf", "DurationTime", 2.5, "2.5 Seconds"},
                      FormatCase{"DurationBelowASecond", "DurationTime", 0.04, "0.04 Seconds"},
                      FormatCase{"DurationMinutesAndFraction", "DurationTime", 3723.4567,
                                 "1 Hours, 2 Minutes, 3.457 Seconds"},
                      FormatCase{"DurationRoundsUpToAWholeSecond", "DurationTime", 59.9996, "60 Seconds"},
                      FormatCase{"DurationBelowAMillisecond", "DurationTime", 0.0004, ""},
                      FormatCase{"TimecodeRounds", "SecondsTimecode", 3723.456, "01:02:03.46"},
                      FormatCase{"TimecodeTieToEven", "SecondsTimecode", 0.125, "00:00:00.12"},
                      FormatCase{"TimecodeHalf", "SecondsTimecode", 0.5, "00:00:00.50"},
                      FormatCase{"TimecodeCarries", "SecondsTimecode", 59.999, "00:01:00.00"},
                      FormatCase{"TimecodeManyHours", "SecondsTimecode", 360000, "100:00:00.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without an object there is no value to read, and the text is empty rather than a time code of
// zeros.
TEST(FormatterRegistryTest, TimecodeOfNoObjectIsEmpty) {
  EXPECT_EQ(DFormatters()->CreateFormatter("SecondsTimecode")->FormatValue(nullptr, "Seconds"), "");
}

// Empty text counts as valid, so a field can be cleared, and leading zeros are accepted. A sign, a
// decimal point, a space or a letter is refused.
TEST(FormatterRegistryTest, WholeNumbersAcceptOnlyDigits) {
  auto formatter = DFormatters()->CreateFormatter("PositiveWholeNumber");
  for (const char* valid : {"", "007", "12"}) EXPECT_TRUE(formatter->IsValidString(valid)) << valid;
  for (const char* invalid : {"-1", "1.5", " 1", "1a"}) EXPECT_FALSE(formatter->IsValidString(invalid)) << invalid;
}

TEST(FormatterRegistryTest, FileNamesRefuseTheInvalidCharactersAndEditsAreCorrected) {
  auto formatter = DFormatters()->CreateFormatter("FileName");
  EXPECT_TRUE(formatter->IsValidString(""));
  for (const char* invalid : {"a<", "a>", "a/b", "a\\b", "\"", "a|b", "*", "c:", "clip?", "^"}) {
    EXPECT_FALSE(formatter->IsValidString(invalid)) << invalid;
  }
  std::string corrected;
  // The refused character is replaced by a space and not removed, so "clip?" comes back as "clip "
  // with its length kept.
  EXPECT_FALSE(formatter->IsValidStringChange("clip?", "clip", corrected));
  EXPECT_EQ(corrected, "clip ");
  // The first argument alone decides: the second holds a refused "?", yet the change is accepted
  // and the text is handed back as it was.
  EXPECT_TRUE(formatter->IsValidStringChange("clip2", "x?", corrected));
  EXPECT_EQ(corrected, "clip2");
}

// Two calls give two objects, so callers do not share one formatter. An unknown or empty name
// gives null, which a caller has to check before use.
TEST(FormatterRegistryTest, CreatesANewFormatterPerCallAndUnknownNamesGiveNothing) {
  auto first = DFormatters()->CreateFormatter("BitRate");
  auto second = DFormatters()->CreateFormatter("BitRate");
  EXPECT_NE(first, second);
  EXPECT_EQ(DFormatters()->CreateFormatter("NoSuchFormatter"), nullptr);
  EXPECT_EQ(DFormatters()->CreateFormatter(""), nullptr);
}

TEST(FormatterRegistryTest, RegisterReplacesACreator) {
  struct Loud : DFormatter {
    std::string FormatValue(std::shared_ptr<DObject>, const std::string&) override { return "loud"; }
  };
  // The replacement goes into a factory made for this test and not into the one DFormatters()
  // returns, from which the other tests take their "BitRate" formatter.
  auto factory = DCreate<DFormatterFactory>();
  factory->Register("BitRate", [] { return DCreate<Loud>(); });
  EXPECT_EQ(factory->CreateFormatter("BitRate")->FormatValue(nullptr, "x"), "loud");
}

// The base class works without a subclass: it parses "42" into the whole-number property and
// writes the property back as the same text.
TEST(FormatterRegistryTest, BaseFormatterReadsAndWritesText) {
  auto value = DCreate<Value>();
  DFormatter formatter;
  EXPECT_TRUE(formatter.SetValueFromString(value, "Count", "42"));
  EXPECT_EQ(value->count(), 42);
  EXPECT_EQ(formatter.FormatValue(value, "Count"), "42");
}

}  // namespace
