// Internal to the media layer, not part of its interface.
// The picture buffers a video decoder decodes into. FFmpeg's own buffers are zero-filled when made,
// and an exact seek that decodes a whole group of pictures spends a fifth of its time on that
// zeroing; every byte a decoder hands out is written by the decoder first, so these are not zeroed.
// A picture's planes share one buffer, on huge pages where it is large enough. Pictures go on to
// their readers as these buffers (no copy), so many may be out at once (a queue, a frame cache); of
// those that come back at most kMaxIdle are kept for the next pictures and the rest are freed.
// Install on a context before it is opened; the pool must outlive the context. Any thread (frame
// threads ask for buffers at once).
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include "mox/internal/AvHandles.h"

namespace Quillmarsh::Mox::Av {

class DecoderFramePool {
 public:
  static constexpr size_t kMaxIdle = 8;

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
  // How many buffers wait for the next pictures.
  size_t IdleBuffers() const;

 private:
  static int GetBuffer(AVCodecContext* codec, AVFrame* frame, int flags);
  int Fill(AVCodecContext* codec, AVFrame* frame);
  // Remakes the pool for a new picture format or size.
  bool Reshape(AVCodecContext* codec, int format, int width, int height);
  void Release();
  // The idle buffers of one picture shape; the buffers out hold it, so it can outlive the pool.
  struct Idle;

  mutable std::mutex mutex_;
  int format_ = -1;
  int width_ = 0;
  int height_ = 0;
  int linesize_[4] = {};   // 0: no such plane
  size_t offset_[4] = {};  // of each plane in a picture's one buffer
  size_t bufferSize_ = 0;
  std::shared_ptr<Idle> idle_;
};

}  // namespace Quillmarsh::Mox::Av
