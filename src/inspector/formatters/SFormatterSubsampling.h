#pragma once
// A chroma subsampling code (0x21) as its ratio ("4:2:2"); empty for a code without one.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterSubsampling : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
