#pragma once
// A video track's frame rate and field order ("25.00 fps, Interlaced (Upper Field First)"), as shown
// after its deinterlacing. The object is the track or has it under "VideoTrack"; the key path is
// not used.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterFramerateFieldOrder : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
