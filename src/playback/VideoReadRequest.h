#pragma once
// One read of the player's video path, passed by value: each task holds its own copy. Times are in
// the video time scale; a frame is readable when start <= target < end.

#include <cstdint>
#include <memory>

#include "media/base/MoxPtr.h"
#include "mox/props/CVideoProperties.h"
#include "mox/reader/CAssetVideoReader.h"
#include "playback/SubtitleSamplePicker.h"

namespace Tavrel {

struct VideoReadRequest {
  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> reader;
  std::shared_ptr<SubtitleSamplePicker> picker;  // may be empty
  MoxPtr<Quillmarsh::Mox::CVideoProperties> properties;
  int64_t start = 0;
  int64_t end = 0;
  int64_t target = 0;
  int32_t flags = 0;  // no read option is used
};

}  // namespace Tavrel
