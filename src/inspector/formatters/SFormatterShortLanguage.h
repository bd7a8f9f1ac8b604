#pragma once
// A language code as a short name: the product's English name of the ISO 639-2 code, else the
// system's name of the language when it is short, else the code itself; "Undefined" for no code.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterShortLanguage : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
