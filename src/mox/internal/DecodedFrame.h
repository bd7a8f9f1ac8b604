// Internal to the media layer, not part of its interface.
// A decoded video frame with its time in track units, and the step that gives the next one from a
// stream decoder.
#pragma once

#include <cstddef>

#include "mox/internal/AvHandles.h"
#include "mox/internal/StreamDecoder.h"
#include "mox/internal/TrackClock.h"

namespace Quillmarsh::Mox::Av {

struct DecodedFrame {
  FramePtr frame;
  int64_t time = 0;  // track units: the frame's own presentation time
};

// The bytes the frame's picture takes (0 when its format is unknown).
size_t PictureBytes(const AVFrame* frame);

// Where a decoder stands in its track: the time of the frame it gave last (-1: none since the last
// seek) and whether it drained.
struct DecodePosition {
  int64_t lastDecoded = -1;
  bool atEnd = false;
};

// The next frame of the decoder with its own time: frames without a timestamp follow the last one,
// decode times are moved back by the reordering delay, and frames before the track's start are cut.
Status DecodeNextFrame(StreamDecoder& decoder, const TrackClock& clock, DecodePosition& at, DecodedFrame& out);

}  // namespace Quillmarsh::Mox::Av
