/*
 * Translates both ways between a stored language identifier and the description shown for it. An
 * identifier that KnownLocale does not find is shown unchanged, so an unusual value stays visible.
 */
#include "inspector/formatters/SFormatterLanguage.h"

#include "core/util/DLocale.h"
#include "core/util/Localize.h"
#include "inspector/formatters/FormatterText.h"

namespace Zell {

std::string SFormatterLanguage::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  const std::string identifier = object ? object->AsStringForKeyPath(keyPath) : std::string();
  auto locale = KnownLocale(identifier);
  return locale ? locale->Description() : identifier;
}

bool SFormatterLanguage::SetValueFromString(std::shared_ptr<DObject> object, const std::string& keyPath,
                                            std::string text) {
  // With no object there is nothing to store into, and the caller gets false.
  if (!object) return false;
  const std::string identifier = LanguageIdentifierFromDescription(text);
  if (identifier == object->AsStringForKeyPath(keyPath)) object->SetStringForKeyPath(keyPath, "");
  return object->SetStringForKeyPath(keyPath, identifier);
}

}  // namespace Zell
