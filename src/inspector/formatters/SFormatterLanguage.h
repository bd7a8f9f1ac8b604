#pragma once
// A language identifier as its locale description ("French (France) (fr-FR)"), the form the
// language pop-ups list; a chosen description is stored back as its identifier.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterLanguage : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
  // Re-choosing the language already set still notifies the field's observers: the value is
  // emptied first so that the store is a change.
  bool SetValueFromString(std::shared_ptr<DObject> object, const std::string& keyPath, std::string text) override;
};

}  // namespace Zell
