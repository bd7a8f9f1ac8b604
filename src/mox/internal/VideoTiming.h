// Internal to the media layer, not part of its interface.
// The timing of a video track: its time scale is the stream's own (every frame keeps its presentation
// time, nothing is snapped to a grid), its frame duration the typical one of its packets (the
// container's sample durations, or the spacing of the presentation times where those are missing or
// disagree), its frame rate the stream's real rate where that agrees with the frame duration (none
// where neither a packet nor the header tells it).
#pragma once

#include <string>
#include <vector>

#include "mox/internal/AvHandles.h"

namespace Quillmarsh::Mox::Av {

// Packets read for the typical frame duration: a few GOPs of reordered frames.
inline constexpr int kTimingPackets = 96;

struct VideoTiming {
  long long scale = 1;  // track units per second
  int64_t frameDuration = 1;
  AVRational frameRate{0, 1};
};

// From the stream's time base and rates and the presentation times and durations (stream units) of its
// first packets, in file order; packets without a time or duration hold AV_NOPTS_VALUE or 0.
VideoTiming TimingOf(AVRational timeBase, AVRational realRate, AVRational averageRate, const std::vector<int64_t>& pts,
                     const std::vector<int64_t>& durations);

// Reads the first packets of the stream from a demuxer of its own (for a reader made without the asset,
// which has read them already).
VideoTiming ReadVideoTiming(const std::string& path, int streamIndex);

}  // namespace Quillmarsh::Mox::Av
