// Internal to the media layer, not part of its interface.
// Converts stream timestamps to track units (the track time scale) on the frame grid, and back.
#pragma once

#include "mox/internal/AvHandles.h"

namespace Quillmarsh::Mox::Av {

struct TrackClock {
  AVRational timeBase{1, 1};
  int64_t start = 0;       // stream timestamp of track time 0
  long long scale = 1;     // track units per second
  int64_t frameDuration = 1;

  // scale and frameDuration as the indexer reports them; 0 derives them from the stream.
  void Init(const AVStream* stream, long long trackScale, int64_t trackFrameDuration, bool video);
  int64_t ToUnits(int64_t pts) const;
  int64_t ToPts(int64_t units) const;
  // Nearest point of the frame grid.
  int64_t Snap(int64_t units) const;
};

}  // namespace Quillmarsh::Mox::Av
