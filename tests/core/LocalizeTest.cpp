/*
 * Checks how user-visible text is put together. Localize replaces the numbered tokens %1, %2 and
 * so on by strings, while LocalizeFormat takes printf-style arguments. Two helpers are covered as
 * well: one replaces a substring, the other extracts a language identifier from a description.
 * LogCapture shows the message that Localize writes when a parameter has no token.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/util/Localize.h"
#include "support/LogCapture.h"

namespace {

using Params = std::vector<std::string>;

// One call and its result; the first parameter belongs to %1. The name becomes part of the test's
// name and has to be unique within the table.
struct LocalizeCase {
  const char* name;
  std::string text;
  Params parameters;
  std::string expected;
};
void PrintTo(const LocalizeCase& c, std::ostream* os) { *os << c.name; }

class LocalizeParameters : public testing::TestWithParam<LocalizeCase> {};

TEST_P(LocalizeParameters, Substitutes) {
  const LocalizeCase& c = GetParam();
  EXPECT_EQ(Zell::Localize(c.text, c.parameters), c.expected);
}

// Two rules are easy to break here. Inserted values are not scanned again, so "%1 %2" with "%2"
// and "y" gives "%2 y" and not "y y". And "%10" means parameter ten only if there are that many
// parameters; with one it is %1 followed by a zero, giving "x0".
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizeParameters,
    testing::Values(LocalizeCase{"InOrder", "Open %1 in %2", {"a", "b"}, "Open a in b"},
                    LocalizeCase{"FewerParametersLeaveTokens", "Open %1 in %2", {"a"}, "Open a in %2"},
                    LocalizeCase{"NoParametersUnchanged", "Open %1 in %2", {}, "Open %1 in %2"},
                    LocalizeCase{"EachTokenReplacedOnce", "%1 and %1", {"x"}, "x and %1"},
                    LocalizeCase{"TokensMayBeReordered", "%2 before %1", {"one", "two"}, "two before one"},
                    LocalizeCase{"ValueIsNotSubstitutedAgain", "%1 %2", {"%2", "y"}, "%2 y"},
                    LocalizeCase{"ValueNamingItselfStaysLiteral", "[%1]", {"%1"}, "[%1]"},
                    LocalizeCase{"TenIsNotOneFollowedByZero",
                                 "%10 %1 %2 %3 %4 %5 %6 %7 %8 %9",
                                 {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
                                 "j a b c d e f g h i"},
                    LocalizeCase{"WithFewerThanTenParametersTenReadsAsOne", "%10", {"x"}, "x0"},
                    LocalizeCase{"PercentWithoutDigitsStays", "100% of %1", {"it"}, "100% of it"},
                    LocalizeCase{"LeadingZeroIsNoToken", "%01 %1", {"a"}, "%01 a"},
                    LocalizeCase{"TokenAtEnd", "Value: %1", {"7"}, "Value: 7"},
                    LocalizeCase{"EmptyValue", "<%1>", {""}, "<>"}),
    [](const testing::TestParamInfo<LocalizeCase>& info) { return std::string(info.param.name); });

TEST(LocalizeTest, TextWithoutParametersIsUnchanged) { EXPECT_EQ(Zell::Localize("Try again."), "Try again."); }

TEST(LocalizeTest, MissingParameterIsLoggedAndLaterOnesAreNotUsed) {
  tavrel::test::LogCapture capture;
  EXPECT_EQ(Zell::Localize("Open %1 in %2", {"a", "b", "c"}), "Open a in b");
  ASSERT_EQ(capture.Lines().size(), 1u);
  // The message quotes the text as it was passed in, with its tokens, and not the partly filled
  // result.
  EXPECT_EQ(capture.Lines()[0], "Localize cannot find parameter 3 in Open %1 in %2\n");

  // Without this the first message would still be counted below.
  capture.Clear();
  // Parameter 2 is missing: parameter 3 is not filled in although its token exists.
  EXPECT_EQ(Zell::Localize("%1 %3", {"a", "b", "c"}), "a %3");
  // Work stops at the first parameter without a token, so there is one message, about parameter 2,
  // and none about parameter 3.
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "Localize cannot find parameter 2 in %1 %3\n");
}

TEST(LocalizeTest, CompleteSubstitutionLogsNothing) {
  tavrel::test::LogCapture capture;
  Zell::Localize("%2 before %1", {"one", "two"});
  EXPECT_TRUE(capture.Lines().empty());
}

TEST(LocalizeFormatTest, PositionalArguments) {
  EXPECT_EQ(Zell::LocalizeFormat("Track %1$s Channel %2$d", "A", 2), "Track A Channel 2");
  EXPECT_EQ(Zell::LocalizeFormat("%2$s then %1$s", "first", "second"), "second then first");
  EXPECT_EQ(Zell::LocalizeFormat("%.1f%%", 12.34), "12.3%");
}

TEST(LocalizeFormatTest, LongResultIsNotCut) {
  // Far longer than the text Log accepts (see LogTest): a formatted result has to grow with its
  // content and may be neither cut nor dropped.
  const std::string longText(10000, 'x');
  const std::string result = Zell::LocalizeFormat("<%s>", longText.c_str());
  EXPECT_EQ(result, "<" + longText + ">");
}

TEST(StdStringReplaceTest, ReplacesFirstOccurrenceOnly) {
  std::string text = "a-b-c";
  EXPECT_TRUE(Zell::std_string_replace(text, "-", "+"));
  EXPECT_EQ(text, "a+b-c");
  EXPECT_FALSE(Zell::std_string_replace(text, "x", "y"));
  EXPECT_EQ(text, "a+b-c");
  // A search for empty text would succeed at position 0 and insert the replacement there, so the
  // empty pattern must be refused.
  EXPECT_FALSE(Zell::std_string_replace(text, "", "y"));
  EXPECT_EQ(text, "a+b-c");
}

struct DescriptionCase {
  const char* name;
  std::string description;
  std::string identifier;
};
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class LanguageIdentifierFromDescription : public testing::TestWithParam<DescriptionCase> {};

TEST_P(LanguageIdentifierFromDescription, Extracts) {
  EXPECT_EQ(Zell::LanguageIdentifierFromDescription(GetParam().description), GetParam().identifier);
}

// The last pair of parentheses decides first: "a (b) (c)" gives "c". If the last "(" stands after
// the last ")", they are ignored. Next come apostrophes, but a description that is nothing more
// than one quoted piece is returned whole, quotes included. Empty text or bare punctuation gives
// "und", whereas empty parentheses after real words give an empty identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageIdentifierFromDescription,
    testing::Values(
        DescriptionCase{"Culture", "French (France) (fr-FR)", "fr-FR"},
        DescriptionCase{"Undefined", "Undefined (und)", "und"}, DescriptionCase{"LastParentheses", "a (b) (c)", "c"},
        DescriptionCase{"ParenthesesReversed", "x)y(", "x)y("}, DescriptionCase{"Apostrophes", "Deutsch 'de'", "de"},
        DescriptionCase{"OnePieceInApostrophes", "'en'", "'en'"},
        DescriptionCase{"ApostrophesInside", "name 'en' x", "en"},
        DescriptionCase{"AdjacentApostrophes", "a 'b' ''", ""}, DescriptionCase{"PlainName", "English", "English"},
        DescriptionCase{"Empty", "", "und"}, DescriptionCase{"OnlyPunctuation", "()''(", "und"},
        DescriptionCase{"InvariantCulture", "Invariant Language (Invariant Country) ()", ""}),
    [](const testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.name); });

}  // namespace
