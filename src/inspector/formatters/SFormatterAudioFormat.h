#pragma once
// An audio sample format: its name and quoted code ("AAC - 'mp4a'"); a linear PCM format shows
// its name alone, a format without a name only its quoted code.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterAudioFormat : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
