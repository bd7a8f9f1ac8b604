// The pictures of a video stream decoded on one thread, straight through: the reference that threaded
// and prefetched decoding must give again.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "mox/internal/DecodedFrame.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace MoxTest {

// FNV-1a over the visible bytes of every plane of an 8-bit planar picture, in plane order (the same
// sum PictureChecksum gives for its I420 copy).
inline uint64_t FrameChecksum(const AVFrame* f) {
  uint64_t h = 1469598103934665603ull;
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
  if (!d) return 0;
  for (int p = 0; p < 4 && f->data[p]; ++p) {
    const int rows = p == 0 || p == 3 ? f->height : AV_CEIL_RSHIFT(f->height, d->log2_chroma_h);
    const int bytes = p == 0 || p == 3 ? f->width : AV_CEIL_RSHIFT(f->width, d->log2_chroma_w);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < bytes; ++x) h = (h ^ f->data[p][size_t(y) * f->linesize[p] + x]) * 1099511628211ull;
  }
  return h;
}

struct StraightFrames {
  Quillmarsh::Mox::Av::TrackClock clock;
  std::map<int64_t, uint64_t> sums;  // frame time (track units) -> FrameChecksum
};

// Track units as the stream gives them (no indexer).
inline StraightFrames SingleThreadDecode(const std::string& path, int stream) {
  using namespace Quillmarsh::Mox;
  StraightFrames out;
  Av::StreamDecoder decoder;
  if (decoder.Open(path.c_str(), stream, false, 1) != kOK) return out;
  out.clock.Init(decoder.Stream(), 0, 0, true);
  Av::DecodePosition at;
  for (;;) {
    Av::DecodedFrame d;
    if (Av::DecodeNextFrame(decoder, out.clock, at, d) != kOK) break;
    out.sums.emplace(d.time, FrameChecksum(d.frame.get()));
  }
  return out;
}

}  // namespace MoxTest
