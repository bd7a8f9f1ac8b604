#pragma once
// The standard a colour-space code names ("ITU-R BT.709"), or "Unknown".

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterColorspace : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
