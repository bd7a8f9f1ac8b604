// Internal to the media layer, not part of its interface.
// Converts stream timestamps to track units (the track time scale), and back.
#pragma once

#include <optional>

#include "mox/internal/AvHandles.h"

namespace Quillmarsh::Mox::Av {

struct TrackClock {
  AVRational timeBase{1, 1};
  int64_t start = 0;    // stream timestamp of track time 0
  long long scale = 1;  // track units per second
  int64_t frameDuration = 1;
  AVRational frameRate{0, 1};  // video: frames per second, for frame numbers

  // scale and frameDuration as the indexer reports them; 0 derives them from the stream. The stream's
  // start is track time 0 unless start is given.
  void Init(const AVStream* stream, long long trackScale, int64_t trackFrameDuration, bool video,
            std::optional<int64_t> start = std::nullopt);
  int64_t ToUnits(int64_t pts) const;
  int64_t ToPts(int64_t units) const;
  // The number of the frame at a track time, counted at the frame rate (frames keep their own times,
  // which need not lie on a grid).
  int64_t FrameNumber(int64_t units) const;
};

}  // namespace Quillmarsh::Mox::Av
