/*
 * Checks the list of country names, whose entries carry their two-letter code in the final
 * parentheses. One test reads the code out of each entry to prove the size, order and uniqueness
 * of the list, another compares chosen entries with their exact bytes, and the last counts the
 * entries that leave ASCII.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <set>
#include <string>

#include "media/tables/CountryNames.h"

namespace {

// The two-letter code in an entry's final parentheses; "" when the entry is not "name (XX)".
std::string CodeOf(const std::string& entry) {
  // The leading part is greedy, so the last parentheses are taken: "Cocos (Keeling) Islands (CC)"
  // gives CC. The non-space before the gap demands exactly one space there.
  static const std::regex form(R"(^.*[^ ] \(([A-Z]{2})\)$)");
  std::smatch match;
  return std::regex_match(entry, match, form) ? match[1].str() : std::string();
}

TEST(CountryNamesTest, WorldwideFirstThenEveryCodeOnceInAscendingOrder) {
  ASSERT_EQ(CountryNames.size(), 248u);
  EXPECT_EQ(CountryNames.front(), "Worldwide (WW)");
  EXPECT_EQ(CountryNames.back(), "Zimbabwe (ZW)");
  std::set<std::string> codes;
  std::string previous;
  for (size_t i = 0; i < CountryNames.size(); ++i) {
    const std::string code = CodeOf(CountryNames[i]);
    ASSERT_FALSE(code.empty()) << "entry " << i << ": " << CountryNames[i];
    EXPECT_TRUE(codes.insert(code).second) << "duplicate code " << code;
    // Entry 0 is WW, which would sort after AD, so comparison starts with entries 1 and 2.
    if (i >= 2) {
      EXPECT_LT(previous, code) << "entry " << i;
    }
    previous = code;
  }
  EXPECT_EQ(CodeOf(CountryNames[1]), "AD");
}

struct EntryCase {
  const char* name;
  size_t index;
  // A hex escape takes in following letters a to f, so a literal must be split where one comes
  // next, as in the Curacao entry.
  const char* text;
};

class CountryNamesEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(CountryNamesEntryTest, EntryHoldsItsExactText) {
  // Stops the test before an index beyond the list is read.
  ASSERT_LT(GetParam().index, CountryNames.size());
  EXPECT_EQ(CountryNames[GetParam().index], GetParam().text);
}

// The letters beyond ASCII are spelled as UTF-8 bytes so the test does not depend on how its own
// source is read.
INSTANTIATE_TEST_SUITE_P(Entries, CountryNamesEntryTest,
                         testing::Values(EntryCase{"Andorra", 1, "Andorra (AD)"},
                                         EntryCase{"AmericanSamoaAsSpelledInTheList", 11, "American Somoa (AS)"},
                                         EntryCase{"AlandIslands", 15, "\xC3\x85land Islands (AX)"},
                                         EntryCase{"SaintBarthelemy", 26, "Saint Barth\xC3\xA9lemy (BL)"},
                                         EntryCase{"CocosWithParenthesesOfItsOwn", 39, "Cocos (Keeling) Islands (CC)"},
                                         EntryCase{"CongoWithComma", 40, "Congo, The Democratic Republic of (CD)"},
                                         EntryCase{"CoteDIvoire", 44, "C\xC3\xB4te d'Ivoire (CI)"},
                                         EntryCase{"Curacao", 52,
                                                   "Cura\xC3\xA7"
                                                   "ao (CW)"},
                                         EntryCase{"UnitedKingdom", 75, "United Kingdom (GB)"},
                                         EntryCase{"Reunion", 186, "R\xC3\xA9union (RE)"},
                                         EntryCase{"UnitedStates", 231, "United States (US)"}),
                         [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST(CountryNamesTest, OnlyTheFiveAccentedNamesLeaveAscii) {
  size_t beyondAscii = 0;
  for (const std::string& entry : CountryNames) {
    bool wide = false;
    // The bytes are read as unsigned because plain char may be signed, and a UTF-8 byte would then
    // be negative and fail the comparison.
    for (unsigned char c : entry) wide = wide || c >= 0x80;
    beyondAscii += wide ? 1 : 0;
  }
  EXPECT_EQ(beyondAscii, 5u);
}

}  // namespace
