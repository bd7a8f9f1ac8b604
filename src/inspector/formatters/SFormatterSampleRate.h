#pragma once
// A rate in hertz: "1000 Hz" up to 1000, above it kilohertz to four digits ("44.1 kHz").

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterSampleRate : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
