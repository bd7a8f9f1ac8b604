#pragma once
// One language/culture of the system, described by its English name, its identifier ("fr-FR", or
// "fr" for a language alone) and its ISO 639 codes. The cultures come from Qt's locale database;
// a locale created for an identifier that matches none answers with the undefined values.

#include <optional>
#include <string>
#include <vector>

#include "core/util/DLocaleXp.h"

class QLocale;

namespace Zell {

// One entry of the culture database.
struct DCulture {
  std::string englishName;  // "French (France)"
  std::string name;         // "fr-FR"; "" for the invariant culture
  std::string alpha2;       // ISO 639-1, may be empty
  std::string alpha3;       // ISO 639-2/T, or 639-3 where there is no 639-2 code
};

class DLocale : public DLocaleXp {
 public:
  DLocale() = default;

  std::string Identifier() const override;
  std::string Alpha3() const override;
  std::string Alpha2() const override;
  std::string Name() const override;
  std::string Description() const override;

  bool HasCulture() const { return culture_.has_value(); }
  void SetCulture(const DCulture& culture) { culture_ = culture; }

  // The descriptions of every culture ("English name (name)"), sorted byte-wise.
  static std::vector<std::string> AvailableLocales();
  // Every culture, in a stable order: by name, byte-wise, so that a language alone ("fr") comes
  // before its regional cultures. The invariant culture (empty name) is first.
  static const std::vector<DCulture>& Cultures();
  // The culture of a Qt locale; the C locale is the invariant culture.
  static DCulture CultureOf(const QLocale& locale);

 private:
  std::optional<DCulture> culture_;
};

}  // namespace Zell
