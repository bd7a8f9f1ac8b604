#pragma once
// A pixel aspect ratio (horizontal, vertical): "Square Pixels", a standard ratio as "10:11 Pixels",
// any other as a decimal ratio ("1.09:1").

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterPixelAspectRatio : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
