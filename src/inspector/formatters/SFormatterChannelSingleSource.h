#pragma once
// What feeds an audio channel, from its first source: "Track <track label> Channel <n>". The object
// is the channel; the key path is not used. Empty when the source or its track cannot be found.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterChannelSingleSource : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
