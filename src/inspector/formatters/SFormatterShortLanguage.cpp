/*
 * Tries successive sources for a language's name and stops at the first that gives one, ending
 * with the code or "Undefined".
 */
#include "inspector/formatters/SFormatterShortLanguage.h"

#include "core/util/DLocale.h"
#include "core/util/Localize.h"
#include "inspector/formatters/FormatterText.h"
#include "media/tables/MoxLanguages.h"

namespace Zell {

std::string SFormatterShortLanguage::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  const std::string code = object ? object->AsStringForKeyPath(keyPath) : std::string();
  std::string name = LanguageNameForCode(code);
  if (name.empty()) {
    // The system is asked only when the product's table has no name; the limit below counts bytes,
    // not letters.
    if (auto locale = KnownLocale(code)) {
      name = locale->Name();
      // Regional names ("English (United States)") are too wide for the track lists.
      if (name.size() > 10) name = code;
    }
  }
  // A nameless code of a single character is not shown and becomes "Undefined", as an empty one
  // does.
  if (name.empty() && code.size() >= 2) return code;
  return name.empty() ? Localize("Undefined") : name;
}

}  // namespace Zell
