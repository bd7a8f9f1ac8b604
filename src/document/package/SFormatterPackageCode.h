#pragma once
// The store package dialog's territory and language fields: a choice from their lists, titled with
// its code in parentheses ("Worldwide (WW)", "English (United States) (en-US)"), is stored as that
// code, which is what the package names; other text is stored as typed, and the stored text is
// shown as it is.

#include "core/util/DFormatter.h"

namespace Tavrel {

class SFormatterPackageCode : public Zell::DFormatter {
 public:
  bool SetValueFromString(std::shared_ptr<Zell::DObject> object, const std::string& keyPath, std::string text) override;
  // The code in the text's closing parentheses, or the text itself when it does not end in one.
  static std::string CodeOf(const std::string& text);
};

}  // namespace Tavrel
