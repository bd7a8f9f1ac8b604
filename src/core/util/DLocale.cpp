/*
 * Builds a table of cultures from Qt's locale database and answers a locale's texts from its own
 * optional copy of one entry. CultureOf converts a single QLocale; BuildCultures applies it to the
 * locales Qt lists, adds one neutral entry per language met, then sorts and removes repeated
 * names. The table is made on the first call of Cultures and shared from then on, and
 * AvailableLocales is derived from it.
 */
#include "core/util/DLocale.h"

#include <algorithm>
#include <set>

#include <QLocale>
#include <QString>

#include "core/util/Localize.h"

namespace Zell {
namespace {

const char kInvariantEnglishName[] = "Invariant Language (Invariant Country)";

// An empty name counts as undefined too, so Identifier and Description can give the undefined
// texts even when a culture is set.
bool IsUndefinedName(const std::string& name) {
  return name.empty() || name == DLocaleXp::kUndefinedLanguageIdentifier || name == DLocaleXp::kUndefinedLanguageName ||
         name == DLocaleXp::kUndefinedLanguageDescription;
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

DCulture InvariantCulture() { return {kInvariantEnglishName, "", "iv", "ivl"}; }

std::string Alpha3Of(QLocale::Language language) {
  // The order decides which code wins where a language has two: German gives "deu" from 639-2/T,
  // not the bibliographic "ger". The later types are asked only while the earlier ones yield
  // nothing.
  for (const auto type : {QLocale::ISO639Part2T, QLocale::ISO639Part2B, QLocale::ISO639Part3}) {
    const QString code = QLocale::languageToCode(language, type);
    if (!code.isEmpty()) return Utf8(code);
  }
  return {};
}

// A language alone, as the neutral culture of its regional ones.
DCulture NeutralCulture(QLocale::Language language) {
  return {Utf8(QLocale::languageToString(language)), Utf8(QLocale::languageToCode(language)),
          Utf8(QLocale::languageToCode(language, QLocale::ISO639Part1)), Alpha3Of(language)};
}

std::vector<DCulture> BuildCultures() {
  std::vector<DCulture> cultures{InvariantCulture()};
  // A set, because a language turns up once per script and territory but needs a single neutral
  // entry.
  std::set<QLocale::Language> languages;
  for (const QLocale& locale :
       QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    // These would convert to the invariant culture, which the list already starts with.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) continue;
    cultures.push_back(DLocale::CultureOf(locale));
    languages.insert(locale.language());
  }
  for (QLocale::Language language : languages) cultures.push_back(NeutralCulture(language));
  // unique drops only adjacent repeats, so the sort must come first. Being stable, it keeps equal
  // names in insertion order, so a locale's own entry survives over the neutral one added later.
  std::stable_sort(cultures.begin(), cultures.end(),
                   [](const DCulture& a, const DCulture& b) { return a.name < b.name; });
  cultures.erase(std::unique(cultures.begin(), cultures.end(),
                             [](const DCulture& a, const DCulture& b) { return a.name == b.name; }),
                 cultures.end());
  return cultures;
}

}  // namespace

DCulture DLocale::CultureOf(const QLocale& locale) {
  const QLocale::Language language = locale.language();
  if (language == QLocale::C || language == QLocale::AnyLanguage) return InvariantCulture();
  DCulture culture = NeutralCulture(language);
  std::string qualifiers;
  // The script is named only where it is not the language's usual one ("sr-Latn-RS").
  if (locale.script() != QLocale::AnyScript && locale.script() != QLocale(language).script()) {
    culture.name += "-" + Utf8(QLocale::scriptToCode(locale.script()));
    qualifiers = Utf8(QLocale::scriptToString(locale.script()));
  }
  if (locale.territory() != QLocale::AnyTerritory) {
    culture.name += "-" + Utf8(QLocale::territoryToCode(locale.territory()));
    if (!qualifiers.empty()) qualifiers += ", ";
    qualifiers += Utf8(QLocale::territoryToString(locale.territory()));
  }
  // Script and territory share one pair of parentheses: "sr-Latn-RS" reads "Serbian (Latin,
  // Serbia)".
  if (!qualifiers.empty()) culture.englishName += " (" + qualifiers + ")";
  return culture;
}

const std::vector<DCulture>& DLocale::Cultures() {
  // Initialised once even with concurrent first callers; the returned reference stays valid until
  // static destruction.
  static const std::vector<DCulture> cultures = BuildCultures();
  return cultures;
}

std::vector<std::string> DLocale::AvailableLocales() {
  std::vector<std::string> descriptions;
  descriptions.reserve(Cultures().size());
  for (const DCulture& culture : Cultures()) descriptions.push_back(culture.englishName + " (" + culture.name + ")");
  // Sorted by the English text, so positions here do not correspond to those in Cultures.
  std::sort(descriptions.begin(), descriptions.end());
  return descriptions;
}

std::string DLocale::Identifier() const {
  if (!culture_ || IsUndefinedName(culture_->name)) return kUndefinedLanguageIdentifier;
  return culture_->name;
}

// Unlike Identifier, this does not test the name: a set culture answers with its own code.
std::string DLocale::Alpha3() const { return culture_ ? culture_->alpha3 : kUndefinedLanguageIdentifier; }

std::string DLocale::Alpha2() const { return culture_ ? culture_->alpha2 : std::string(); }

// Only the fallback is localized; a culture's name stays English.
std::string DLocale::Name() const { return culture_ ? culture_->englishName : Localize(kUndefinedLanguageName); }

std::string DLocale::Description() const {
  if (!culture_ || IsUndefinedName(culture_->name)) return Localize(kUndefinedLanguageDescription);
  return culture_->englishName + " (" + culture_->name + ")";
}

}  // namespace Zell
