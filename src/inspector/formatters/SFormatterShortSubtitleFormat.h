#pragma once
// A subtitle format in a few capitals ("VTT", "Bitmap"); a code without a short name shows its four
// characters.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterShortSubtitleFormat : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
