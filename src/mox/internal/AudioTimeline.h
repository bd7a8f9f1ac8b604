// Internal to the media layer, not part of its interface.
// The timeline audio readers share: time 0 is the first sample a decode from the start delivers
// (after the priming the decoder drops), in input samples. Where the container's clock is coarser
// than a sample (Matroska's milliseconds), packet boundaries are put on the codec's packet grid.
#pragma once

#include "mox/internal/AvHandles.h"

namespace Quillmarsh::Mox::Av {

class StreamDecoder;

struct AudioTimeline {
  int64_t origin = 0;  // stream timestamp of time 0
  // Where the clock is coarser than a sample: packet boundaries lie on multiples of grid input
  // samples, offset by phase (the first frame ends on one), counted from time 0. grid 0: exact clock.
  int grid = 0;
  int64_t phase = 0;

  // From the first frame the decoder gives (which it leaves in frame); false when none comes. A
  // stream without it keeps origin at its start time.
  bool Find(StreamDecoder& decoder, AVFrame* frame);
  // Where a run of samples (a frame or a packet) at stream timestamp pts starts, in input samples
  // from time 0. Only its end is snapped to the grid: a decoder may drop priming from a frame's start,
  // never from its end.
  int64_t Start(int64_t pts, AVRational timeBase, int sampleRate, int64_t samples) const;
};

}  // namespace Quillmarsh::Mox::Av
