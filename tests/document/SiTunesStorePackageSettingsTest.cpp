// The package settings: the remembered choices, what makes them complete, the lists the dialog
// offers and the chapters' time-code type.

#include "document/package/SiTunesStorePackageSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "DocumentTestSupport.h"
#include "PackageTestSupport.h"
#include "app/preferences/DPreferences.h"
#include "core/object/DCreate.h"
#include "core/util/DLocale.h"
#include "media/tables/CountryNames.h"

namespace {

using Tavrel::SiTunesStorePackageSettings;
using tavrel::test::FreshPreferences;
using tavrel::test::NotificationCounter;

const std::string kPrefix = "iTunesStorePackage_";

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    preferences = FreshPreferences();
    ASSERT_TRUE(preferences);
  }
  std::shared_ptr<Zell::DPreferences> preferences;
};

TEST_F(SettingsTest, LoadsTheStoredChoicesIgnoresTypesOutsideZeroAndOneAndWritesNothing) {
  preferences->SetInt32ForKeyPath(kPrefix + "PackageType", 2);
  preferences->SetInt32ForKeyPath(kPrefix + "AssetType", 1);
  preferences->SetStringForKeyPath(kPrefix + "ProviderName", "Quillmarsh");
  preferences->SetStringForKeyPath(kPrefix + "Territory", "DE");
  preferences->SetStringForKeyPath(kPrefix + "Locale", "de_DE");
  preferences->SetStringForKeyPath(kPrefix + "TitleLocale", "fr_FR");
  NotificationCounter writes(*preferences, "");

  auto settings = Zell::DCreate<SiTunesStorePackageSettings>();
  EXPECT_EQ(writes.count, 0) << "loading must not write the preferences";
  EXPECT_EQ(static_cast<int>(settings->packageType()), 0);
  EXPECT_EQ(static_cast<int>(settings->assetType()), 1);
  EXPECT_EQ(settings->providerName(), "Quillmarsh");
  EXPECT_EQ(settings->territory(), "DE");
  EXPECT_EQ(settings->locale(), "de_DE");
  EXPECT_EQ(settings->originalSpokenLocale(), "");
  EXPECT_EQ(settings->titleLocale(), "fr_FR");
  EXPECT_EQ(static_cast<int>(settings->titleTimecodeType()), 2);
  EXPECT_TRUE(settings->crop().IsEmpty());
  EXPECT_TRUE(settings->isComplete());
  EXPECT_FALSE(preferences->IsPopulatedForKeyPath(kPrefix + "OriginalSpokenLocale"));
}

TEST_F(SettingsTest, ChangingAChoiceWritesItButTheMovieNameAndTimeCodeTypeAreNeverStored) {
  auto settings = Zell::DCreate<SiTunesStorePackageSettings>();
  NotificationCounter writes(*preferences, "");
  settings->providerName = std::string("Provider & Co");
  EXPECT_EQ(preferences->AsStringForKeyPath(kPrefix + "ProviderName"), "Provider & Co");
  settings->packageType = SiTunesStorePackageSettings::PackageType::OriginalLanguage;
  EXPECT_EQ(preferences->AsInt32ForKeyPath(kPrefix + "PackageType"), 1);
  const int written = writes.count;
  EXPECT_EQ(written, 2);

  settings->movieName = std::string("Film.mov");
  settings->titleTimecodeType = SiTunesStorePackageSettings::TimecodeType::NonDrop25;
  settings->crop = Zell::DThickness(1, 2, 3, 4);
  EXPECT_EQ(writes.count, written);
  EXPECT_FALSE(preferences->IsPopulatedForKeyPath(kPrefix + "MovieName"));

  // A later settings object starts from what was written.
  auto next = Zell::DCreate<SiTunesStorePackageSettings>();
  EXPECT_EQ(next->providerName(), "Provider & Co");
  EXPECT_EQ(static_cast<int>(next->packageType()), 1);
  EXPECT_EQ(next->movieName(), "");
}

TEST_F(SettingsTest, CompleteNeedsProviderLanguagesAndWhatTheTypesRequire) {
  auto settings = Zell::DCreate<SiTunesStorePackageSettings>();
  EXPECT_FALSE(settings->isComplete());
  settings->providerName = std::string("P");
  settings->locale = std::string("en_US");
  EXPECT_FALSE(settings->isComplete());
  settings->titleLocale = std::string("en_US");
  EXPECT_TRUE(settings->isComplete());

  settings->packageType = SiTunesStorePackageSettings::PackageType::OriginalLanguage;
  EXPECT_FALSE(settings->isComplete());
  settings->packageType = SiTunesStorePackageSettings::PackageType::Standard;
  EXPECT_TRUE(settings->isComplete());
  settings->packageType = SiTunesStorePackageSettings::PackageType::OriginalLanguage;
  settings->originalSpokenLocale = std::string("fr_FR");
  EXPECT_TRUE(settings->isComplete());

  settings->assetType = SiTunesStorePackageSettings::AssetType::Preview;
  EXPECT_FALSE(settings->isComplete());
  settings->territory = std::string("WW");
  EXPECT_TRUE(settings->isComplete());

  // Nobody else writes it.
  EXPECT_FALSE(settings->isComplete.Set(false));
  EXPECT_TRUE(settings->isComplete());
}

TEST_F(SettingsTest, OffersOneTerritoryPerCountryAndEveryLocale) {
  auto settings = Zell::DCreate<SiTunesStorePackageSettings>();
  const auto territories = settings->availableTerritories();
  ASSERT_EQ(territories.size(), CountryNames.size());
  EXPECT_EQ(territories.front()->AsStringForKeyPath("Title"), "Worldwide (WW)");
  EXPECT_EQ(territories[1]->AsStringForKeyPath("Title"), CountryNames[1]);
  const auto locales = settings->availableLocales();
  const auto expected = Zell::DLocale::AvailableLocales();
  ASSERT_EQ(locales.size(), expected.size());
  ASSERT_FALSE(locales.empty());
  EXPECT_EQ(locales.back()->AsStringForKeyPath("Title"), expected.back());
}

struct RateCase {
  const char* name;
  double numerator;
  double denominator;
  bool dropFrame;
  int type;
};

class TimecodeTypeTest : public testing::TestWithParam<RateCase> {};

TEST_P(TimecodeTypeTest, FollowsTheFrameRate) {
  const RateCase& c = GetParam();
  int asked = 0;
  const auto type = SiTunesStorePackageSettings::TimecodeTypeForFrameRate(c.numerator, c.denominator, [&] {
    ++asked;
    return c.dropFrame;
  });
  EXPECT_EQ(static_cast<int>(type), c.type);
  const double rate = c.denominator != 0 ? c.numerator / c.denominator : 0;
  EXPECT_EQ(asked > 0, rate > 29.87 && rate < 30.07) << "the first time code is read only for 29.97";
}

INSTANTIATE_TEST_SUITE_P(Rates, TimecodeTypeTest,
                         testing::Values(RateCase{"Film", 24000, 1001, false, 3}, RateCase{"Whole24", 24, 1, false, 3},
                                         RateCase{"Pal", 25, 1, false, 4}, RateCase{"NtscDrop", 30000, 1001, true, 2},
                                         RateCase{"NtscNonDrop", 30000, 1001, false, 1},
                                         RateCase{"Whole30", 30, 1, false, 1}, RateCase{"Fifty", 50, 1, false, 1},
                                         RateCase{"NoDenominator", 25, 0, false, 1}),
                         [](const testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST(TimecodeFormatTest, NamesTheFourFormats) {
  EXPECT_EQ(SiTunesStorePackageSettings::TimecodeFormat(1), "30/999 1000/nonDrop");
  EXPECT_EQ(SiTunesStorePackageSettings::TimecodeFormat(2), "30/999 1000/dropNTSC");
  EXPECT_EQ(SiTunesStorePackageSettings::TimecodeFormat(3), "24/999 1000/nonDrop");
  EXPECT_EQ(SiTunesStorePackageSettings::TimecodeFormat(4), "25/1 1/nonDrop");
  EXPECT_EQ(SiTunesStorePackageSettings::TimecodeFormat(5), "");
}

}  // namespace
