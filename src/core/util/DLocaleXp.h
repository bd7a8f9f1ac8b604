#pragma once
// The platform half of a locale: the five texts that describe one language/culture of the system,
// and the functions that create locales. User-interface thread in practice; no shared state.

#include <memory>
#include <string>

#include "core/object/DObject.h"

namespace Zell {

class DLocale;

class DLocaleXp : public DObject {
 public:
  static inline const std::string kUndefinedLanguageIdentifier = "und";
  static inline const std::string kUndefinedLanguageName = "Undefined";
  static inline const std::string kUndefinedLanguageDescription = "Undefined (und)";

  // The user's current culture (the default QLocale).
  static std::shared_ptr<DLocale> Create();
  // Never null. The first "_" reads as "-"; the first culture whose two- or three-letter ISO 639 code
  // or name equals the identifier wins; an identifier nothing matches gives a locale without culture.
  static std::shared_ptr<DLocale> CreateFromIdentifier(const std::string& identifier);

  virtual std::string Identifier() const = 0;
  virtual std::string Alpha3() const = 0;
  virtual std::string Alpha2() const = 0;
  virtual std::string Name() const = 0;
  virtual std::string Description() const = 0;
};

}  // namespace Zell
