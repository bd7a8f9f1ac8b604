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
  // Every frame, the last one too, lasts one grid step (AAC, AC-3, DTS, MPEG audio; not ALAC, whose
  // last frame is shorter, nor Vorbis, whose blocks vary).
  bool wholeFrames = false;
  // Where the sample table dates frames of one fixed length at another (a writer that counted
  // 960-sample AAC frames): the step it dates them by and the length they last, both in input samples;
  // the frames then follow each other as decoded, frame k from time 0 starting at k times the length.
  // 0: the timestamps count samples.
  int64_t datedStep = 0;
  int64_t frameLength = 0;

  // From the first frame the decoder gives (which it leaves in frame); false when none comes. A
  // stream without it keeps origin at its start time.
  bool Find(StreamDecoder& decoder, AVFrame* frame);
  // Where a run of samples (a frame or a packet) at stream timestamp pts starts, in input samples
  // from time 0. Only its end is snapped to the grid: a decoder may drop priming from a frame's start,
  // never from its end.
  int64_t Start(int64_t pts, AVRational timeBase, int sampleRate, int64_t samples) const;
  // The end of a track that the clock puts `samples` input samples after time 0: on whole frames, the
  // frame boundary nearest it (where the clock rounds the last frame's end), else as it is.
  int64_t End(int64_t samples) const;
  // Input samples from time 0 as the timestamps count them, to where the decoded frames put them, and
  // back (both unchanged unless the table dates its frames at another length).
  int64_t Decoded(int64_t dated) const;
  int64_t Dated(int64_t decoded) const;
};

}  // namespace Quillmarsh::Mox::Av
