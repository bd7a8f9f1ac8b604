#pragma once
// One read of the player's video path, passed by value: each task holds its own copy. Times are in
// the video time scale; a frame is readable when start <= target < end.

#include <cstdint>
#include <cstdlib>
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

  // Where a read time lies once moved into the range.
  enum class Clamp {
    kInside,     // it was inside
    kOntoEdge,   // moved onto the nearer edge (start, or the last tick before end): the range's last read
    kExhausted,  // the edge is within a frame of the previous read: nothing is left to read
  };
  bool Contains(int64_t t) const { return t >= start && t < end; }
  // Moves t into the range; previous is the time read before (INT64_MIN for none).
  Clamp ClampIntoRange(int64_t& t, int64_t previous, int64_t frameDuration) const {
    if (Contains(t)) return Clamp::kInside;
    t = t < start ? start : end - 1;
    if (previous != INT64_MIN && std::llabs(t - previous) < frameDuration) return Clamp::kExhausted;
    return Clamp::kOntoEdge;
  }
};

}  // namespace Tavrel
