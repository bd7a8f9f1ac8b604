/*
 * Checks the lookups between language codes and English names, first on chosen examples and then
 * by walking the whole table and asking the lookups about every row. Two codes can share one name,
 * so a code leads to exactly one name while a name must settle on one of its codes, the earliest
 * in the table. The order of the rows is therefore part of the behaviour.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "media/tables/MoxLanguages.h"

namespace {

TEST(MoxLanguagesTest, CodesGiveTheirEnglishNamesExactly) {
  EXPECT_EQ(LanguageNameForCode("fra"), "French");
  EXPECT_EQ(LanguageNameForCode("fre"), "French");
  EXPECT_EQ(LanguageNameForCode("und"), "Undefined");
  // No case folding, no trimming, whole codes only.
  for (const char* code : {"FRA", "fr", "fraa", " fra", "", "xyz"}) EXPECT_EQ(LanguageNameForCode(code), "") << code;
}

TEST(MoxLanguagesTest, NamesGiveTheFirstCodeWhichIsTheBibliographicOne) {
  EXPECT_EQ(LanguageCodeForName("German"), "ger");
  EXPECT_EQ(LanguageCodeForName("French"), "fre");
  EXPECT_EQ(LanguageCodeForName("Dutch"), "dut");
  EXPECT_EQ(LanguageCodeForName("Spanish"), "spa");
  EXPECT_EQ(LanguageCodeForName("Undefined"), "und");
  EXPECT_EQ(LanguageCodeForName("german"), "");
  EXPECT_EQ(LanguageCodeForName("Klingon"), "");
}

TEST(MoxLanguagesTest, EveryRowIsFoundByItsCodeAndPairsAreBibliographicFirst) {
  const auto table = MoxLanguageTable();
  ASSERT_EQ(table.size(), 69u);
  std::set<std::string> codes;
  for (size_t i = 0; i < table.size(); ++i) {
    const MoxLanguage& row = table[i];
    EXPECT_EQ(LanguageNameForCode(row.code), row.name) << row.code;
    EXPECT_TRUE(codes.insert(row.code).second) << "duplicate " << row.code;
    ASSERT_EQ(row.code.size(), 3u);
    // A 'B' row must stand directly before its 'T' twin: "fre" comes before "fra", so "French"
    // gives "fre".
    if (row.form == 'B') {
      ASSERT_LT(i + 1, table.size());
      EXPECT_EQ(table[i + 1].name, row.name);
      EXPECT_EQ(table[i + 1].form, 'T');
      EXPECT_EQ(LanguageCodeForName(row.name), row.code);
    } else {
      EXPECT_EQ(row.form, 'T');
    }
  }
  EXPECT_EQ(table.front().code, "eng");
  EXPECT_EQ(table.back().code, "und");
}

}  // namespace
