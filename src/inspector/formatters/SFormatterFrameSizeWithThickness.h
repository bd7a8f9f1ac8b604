#pragma once
// A size as "1920 x 1080", or "None" while the object's "FormatThickness" insets are all zero
// (the crop or clean aperture that makes the size is not in use).

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterFrameSizeWithThickness : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
