#pragma once
// The display name of a channel label number; empty for a number without one.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterAudioChannelLabel : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
