// The language formatters over the product's language table and the system's locales.

#include <gtest/gtest.h>

#include <vector>

#include "FormatterTestSupport.h"
#include "core/properties/DPropertyT.h"
#include "inspector/formatters/SFormatterLanguage.h"
#include "inspector/formatters/SFormatterShortLanguage.h"

namespace {

using namespace Zell;
using tavrel::test::Format;
using tavrel::test::HoldingText;

struct LanguageCase {
  std::string code;
  std::string text;
};

TEST(ShortLanguageFormatterTest, TableNameThenShortSystemNameThenTheCode) {
  const LanguageCase cases[] = {
      // The product's ISO 639-2 table, bibliographic codes included.
      {"fre", "French"},
      {"ger", "German"},
      {"und", "Undefined"},
      // Codes only the system knows, with names of at most ten characters.
      {"fr", "French"},
      {"pt", "Portuguese"},
      // Longer names give way to the code.
      {"az", "az"},
      {"en-US", "en-US"},
      {"pt-BR", "pt-BR"},
      // Codes nobody knows.
      {"qaz", "qaz"},
      {"qa", "qa"},
      {"x", "Undefined"},
      {"", "Undefined"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Format<SFormatterShortLanguage>(HoldingText(c.code)), c.text);
  }
  EXPECT_EQ(Format<SFormatterShortLanguage>(nullptr), "Undefined");
}

TEST(LanguageFormatterTest, LocaleDescriptionOrTheIdentifierUnchanged) {
  const LanguageCase cases[] = {
      {"fr", "French (fr)"},
      {"fra", "French (fr)"},
      {"en-US", "English (United States) (en-US)"},
      {"en_US", "English (United States) (en-US)"},
      {"und", "Undefined (und)"},
      {"", "Undefined (und)"},
      // An identifier the system does not know stays visible as stored.
      {"qaz", "qaz"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Format<SFormatterLanguage>(HoldingText(c.code)), c.text);
  }
}

class Track : public DObject {
 public:
  DPropertyT<std::string> language{this, "Language"};
};

// A track whose "Language" is watched, with every value the watcher saw.
struct WatchedTrack {
  std::shared_ptr<Track> track = DCreate<Track>();
  std::shared_ptr<DObject> watcher = DCreate<DObject>();
  std::vector<std::string> seen;

  explicit WatchedTrack(const std::string& language) {
    track->language = language;
    track->AddObserver(watcher, "Language", [this] { seen.push_back(track->language()); });
  }
};

TEST(LanguageFormatterTest, StoresTheIdentifierOfTheChosenDescription) {
  WatchedTrack watched("de");
  auto formatter = DCreate<SFormatterLanguage>();
  EXPECT_TRUE(formatter->SetValueFromString(watched.track, "Language", "French (France) (fr-FR)"));
  EXPECT_EQ(watched.track->language(), "fr-FR");
  EXPECT_EQ(watched.seen, std::vector<std::string>({"fr-FR"}));
  EXPECT_EQ(formatter->FormatValue(watched.track, "Language"), "French (France) (fr-FR)");
}

TEST(LanguageFormatterTest, ChoosingTheCurrentLanguageStillNotifies) {
  WatchedTrack watched("fr");
  auto formatter = DCreate<SFormatterLanguage>();
  EXPECT_TRUE(formatter->SetValueFromString(watched.track, "Language", "French (fr)"));
  EXPECT_EQ(watched.track->language(), "fr");
  EXPECT_EQ(watched.seen, std::vector<std::string>({"", "fr"}));
}

TEST(LanguageFormatterTest, NothingToStoreIntoFails) {
  EXPECT_FALSE(DCreate<SFormatterLanguage>()->SetValueFromString(nullptr, "Language", "French (fr)"));
}

}  // namespace
