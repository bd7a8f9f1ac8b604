// Internal to the media layer, not part of its interface.
// The picture buffers a video decoder decodes into. FFmpeg's own buffers are zero-filled when made,
// and an exact seek that decodes a whole group of pictures spends a fifth of its time on that
// zeroing; every byte a decoder hands out is written by the decoder first, so these are not zeroed.
// A picture's planes share one buffer, on huge pages where it is large enough.
// Install on a context before it is opened; the pool must outlive the context. Any thread (frame
// threads ask for buffers at once).
#pragma once

#include <mutex>

#include "mox/internal/AvHandles.h"

namespace Quillmarsh::Mox::Av {

class DecoderFramePool {
 public:
  DecoderFramePool() = default;
  DecoderFramePool(const DecoderFramePool&) = delete;
  DecoderFramePool& operator=(const DecoderFramePool&) = delete;
  ~DecoderFramePool();

  // Makes the context take its video buffers here; decoders that cannot decode into buffers of the
  // caller's (and hardware frames) keep FFmpeg's own.
  void Install(AVCodecContext* codec);
  // Lets go of the idle buffers (those still held by frames stay valid); the next picture makes
  // new ones.
  void Reset();

 private:
  static int GetBuffer(AVCodecContext* codec, AVFrame* frame, int flags);
  int Fill(AVCodecContext* codec, AVFrame* frame);
  // Remakes the pool for a new picture format or size.
  bool Reshape(AVCodecContext* codec, int format, int width, int height);
  void Release();

  std::mutex mutex_;
  int format_ = -1;
  int width_ = 0;
  int height_ = 0;
  int linesize_[4] = {};   // 0: no such plane
  size_t offset_[4] = {};  // of each plane in a picture's one buffer
  AVBufferPool* pool_ = nullptr;
};

}  // namespace Quillmarsh::Mox::Av
