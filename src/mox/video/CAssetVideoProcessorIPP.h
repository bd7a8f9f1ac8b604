#pragma once

#include "mox/video/CAssetVideoProcessor.h"

namespace Quillmarsh::Mox {

// Maker of the CPU frame processor.
struct CAssetVideoProcessorIPP {
  static CAssetVideoProcessor* Create();  // +1, or null when out of memory
};

}  // namespace Quillmarsh::Mox
