/*
 * Creates locales by scanning DLocale::Cultures from the front and copying the first match into a
 * new DLocale. The table's order by name therefore decides which of several matching cultures is
 * taken.
 */
#include "core/util/DLocaleXp.h"

#include <QLocale>

#include "core/util/DLocale.h"

namespace Zell {
namespace {

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds A to Z only, so the result does not depend on the C locale and other bytes must be
    // equal.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<DLocale> DLocaleXp::Create() {
  auto locale = DCreate<DLocale>();
  const DCulture current = DLocale::CultureOf(QLocale());
  // The database's entry where there is one, so that both agree on every text.
  for (const DCulture& culture : DLocale::Cultures()) {
    if (culture.name == current.name) {
      locale->SetCulture(culture);
      return locale;
    }
  }
  // Reached when the table has no entry of that name; the converted culture is used directly.
  locale->SetCulture(current);
  return locale;
}

std::shared_ptr<DLocale> DLocaleXp::CreateFromIdentifier(const std::string& identifier) {
  std::string wanted = identifier;
  if (const size_t underscore = wanted.find('_'); underscore != std::string::npos) wanted[underscore] = '-';

  auto locale = DCreate<DLocale>();
  for (const DCulture& culture : DLocale::Cultures()) {
    // Regional cultures share their language's codes, but the neutral one sorts first: "fra" gives
    // "fr", not "fr-FR".
    if (culture.alpha2 == wanted || culture.alpha3 == wanted || culture.name == wanted) {
      locale->SetCulture(culture);
      return locale;
    }
  }
  // Culture names are looked up without regard to case as well ("FR-fr").
  for (const DCulture& culture : DLocale::Cultures()) {
    // Only names are compared loosely: "FR" finds "fr", while "FRA" finds nothing.
    if (!culture.name.empty() && EqualIgnoringAsciiCase(culture.name, wanted)) {
      locale->SetCulture(culture);
      return locale;
    }
  }
  return locale;
}

}  // namespace Zell
