#pragma once
// A size as "1920 x 1080".

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterImageFrameSize : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
