/*
 * Tests how identifiers are turned into locales and how those locales name themselves. DLocaleXp
 * creates a locale from an identifier or from Qt's current default, and DLocale lists the
 * descriptions a user can choose from. What cannot be matched ends in one common undefined locale
 * with the identifier "und", never in a null pointer. A round trip over the whole list ties the
 * two classes together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QLocale>

#include "core/util/DLocale.h"
#include "core/util/Localize.h"

namespace {

using Zell::DLocale;
using Zell::DLocaleXp;

TEST(DLocaleTest, UnknownIdentifierGivesUndefinedLocale) {
  const auto locale = DLocaleXp::CreateFromIdentifier("zz-nowhere");
  ASSERT_NE(locale, nullptr);
  EXPECT_FALSE(locale->HasCulture());
  EXPECT_EQ(locale->Identifier(), "und");
  EXPECT_EQ(locale->Alpha2(), "");
  EXPECT_EQ(locale->Alpha3(), "und");
  EXPECT_EQ(locale->Name(), "Undefined");
  EXPECT_EQ(locale->Description(), "Undefined (und)");
}

// The description is the name followed by the identifier in parentheses, a form that
// LanguageIdentifierFromDescription can take apart again.
TEST(DLocaleTest, RegionalCulture) {
  const auto locale = DLocaleXp::CreateFromIdentifier("fr-FR");
  EXPECT_EQ(locale->Identifier(), "fr-FR");
  EXPECT_EQ(locale->Name(), "French (France)");
  EXPECT_EQ(locale->Description(), "French (France) (fr-FR)");
  EXPECT_EQ(locale->Alpha2(), "fr");
  EXPECT_EQ(locale->Alpha3(), "fra");
}

// Lookup ignores case as well as the kind of separator, and the identifier comes back in its usual
// spelling: "FR-fr" gives "fr-FR".
TEST(DLocaleTest, UnderscoreReadsAsDash) {
  EXPECT_EQ(DLocaleXp::CreateFromIdentifier("en_US")->Description(), "English (United States) (en-US)");
  EXPECT_EQ(DLocaleXp::CreateFromIdentifier("FR-fr")->Identifier(), "fr-FR");
}

// Either language code leads to the culture without a region: "fra" gives "fr" and not "fr-FR".
TEST(DLocaleTest, LanguageCodesPickTheFirstCultureOfTheLanguage) {
  const auto byAlpha3 = DLocaleXp::CreateFromIdentifier("fra");
  EXPECT_EQ(byAlpha3->Alpha3(), "fra");
  EXPECT_EQ(byAlpha3->Identifier(), "fr");
  EXPECT_EQ(byAlpha3->Description(), "French (fr)");
  const auto byAlpha2 = DLocaleXp::CreateFromIdentifier("de");
  EXPECT_EQ(byAlpha2->Identifier(), "de");
  EXPECT_EQ(byAlpha2->Alpha3(), "deu");
  // A language without a two-letter code is found by its three letters.
  EXPECT_EQ(DLocaleXp::CreateFromIdentifier("byn")->Alpha2(), "");
  EXPECT_EQ(DLocaleXp::CreateFromIdentifier("byn")->Name(), "Blin");
}

// An empty identifier does find a culture, unlike an unknown one. HasCulture() is what tells the
// two apart, since both describe themselves as undefined.
TEST(DLocaleTest, InvariantCultureIsDescribedAsUndefined) {
  const auto locale = DLocaleXp::CreateFromIdentifier("");
  EXPECT_TRUE(locale->HasCulture());
  EXPECT_EQ(locale->Identifier(), "und");
  EXPECT_EQ(locale->Description(), "Undefined (und)");
}

// The second field of the culture decides the identifier and the description, while Name() still
// returns the first field.
TEST(DLocaleTest, UndefinedNamesInACultureAreUndefined) {
  for (const std::string name : {"", "und", "Undefined", "Undefined (und)"}) {
    DLocale locale;
    locale.SetCulture({"Something", name, "xx", "xxx"});
    EXPECT_EQ(locale.Identifier(), "und") << name;
    EXPECT_EQ(locale.Description(), "Undefined (und)") << name;
    EXPECT_EQ(locale.Name(), "Something");
  }
}

TEST(DLocaleTest, AvailableLocalesAreSortedAndComplete) {
  const auto locales = DLocale::AvailableLocales();
  ASSERT_GT(locales.size(), 100u);
  EXPECT_TRUE(std::is_sorted(locales.begin(), locales.end()));
  for (const char* expected : {"French (France) (fr-FR)", "English (United States) (en-US)", "German (de)",
                               "Invariant Language (Invariant Country) ()"})
    EXPECT_NE(std::find(locales.begin(), locales.end(), expected), locales.end()) << expected;
}

TEST(DLocaleTest, DescriptionsLeadBackToTheirLocale) {
  for (const std::string& description : DLocale::AvailableLocales()) {
    const std::string identifier = Zell::LanguageIdentifierFromDescription(description);
    // This entry cannot make the round trip: an empty identifier gives a locale described as
    // "Undefined (und)", not by the text in the list.
    if (identifier.empty()) continue;  // the invariant culture
    EXPECT_EQ(DLocaleXp::CreateFromIdentifier(identifier)->Description(), description);
  }
}

TEST(DLocaleTest, CreateFollowsTheCurrentLocale) {
  // A default-constructed QLocale is the current default. It must be taken before the first
  // setDefault, because that default holds for the whole process and later tests would otherwise
  // run under the changed one.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
  EXPECT_EQ(DLocaleXp::Create()->Description(), "German (Switzerland) (de-CH)");
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(DLocaleXp::Create()->Identifier(), "und");
  QLocale::setDefault(previous);
}

// Cyrillic is the usual script for Serbian in Serbia, so "sr-RS" does not mention it, while the
// Latin variant names its script ahead of the country.
TEST(DLocaleTest, ScriptIsNamedWhereItIsNotTheUsualOne) {
  const auto latin = DLocaleXp::CreateFromIdentifier("sr-Latn-RS");
  EXPECT_EQ(latin->Identifier(), "sr-Latn-RS");
  EXPECT_EQ(latin->Name(), "Serbian (Latin, Serbia)");
  EXPECT_EQ(DLocaleXp::CreateFromIdentifier("sr-RS")->Name(), "Serbian (Serbia)");
}

}  // namespace
