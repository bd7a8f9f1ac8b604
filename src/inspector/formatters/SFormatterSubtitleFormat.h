#pragma once
// The display name of a subtitle format code; empty when the code has none.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterSubtitleFormat : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
