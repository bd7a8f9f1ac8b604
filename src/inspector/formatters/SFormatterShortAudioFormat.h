#pragma once
// The name of an audio format's canonical form ("Linear PCM" for every PCM code), else of the code;
// empty when neither has one.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterShortAudioFormat : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
