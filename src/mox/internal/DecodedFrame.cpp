#include "mox/internal/DecodedFrame.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace Quillmarsh::Mox::Av {

size_t PictureBytes(const AVFrame* frame) {
  const int bytes = av_image_get_buffer_size(AVPixelFormat(frame->format), frame->width, frame->height, 1);
  return size_t(bytes > 0 ? bytes : 0);
}

Status DecodeNextFrame(StreamDecoder& decoder, const TrackClock& clock, DecodePosition& at, DecodedFrame& out) {
  const int64_t fd = clock.frameDuration;
  for (;;) {
    FramePtr frame = NewFrame();
    if (!frame) return kErrOutOfMemory;
    Status st = decoder.Receive(frame.get());
    if (st != kOK) {
      if (st == kEndOfData) at.atEnd = true;
      return st;
    }
    int64_t pts = frame->best_effort_timestamp;
    int64_t t = pts != AV_NOPTS_VALUE ? clock.ToUnits(pts) : at.lastDecoded + fd;
    // Times taken from decode times come as late as the frames the decoder holds back to reorder.
    if (pts != AV_NOPTS_VALUE && decoder.DecodeTimesOnly()) t -= int64_t(decoder.Codec()->has_b_frames) * fd;
    if (at.lastDecoded >= 0 && t <= at.lastDecoded && pts == AV_NOPTS_VALUE) t = at.lastDecoded + fd;
    // Frames before the track's start are cut by its edit (decoding starts at the key frame before it).
    if (t < 0) continue;
    at.lastDecoded = t;
    out.frame = std::move(frame);
    out.time = t;
    return kOK;
  }
}

}  // namespace Quillmarsh::Mox::Av
