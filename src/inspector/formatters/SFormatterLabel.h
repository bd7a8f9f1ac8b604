#pragma once
// A caption: the text at the key path followed by a colon.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterLabel : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
