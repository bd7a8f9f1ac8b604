#include "mox/internal/DecoderFramePool.h"

#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "mox/internal/PictureMemory.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace Quillmarsh::Mox::Av {

namespace {

// What FFmpeg's own pool adds to each plane: room for the decoders' over-reads past the last row.
constexpr size_t kPlaneSlack = 16 + 64 - 1;
// Where each plane starts within a picture's buffer (the widest alignment the decoders' SIMD needs).
constexpr size_t kPlaneAlign = 64;

size_t AlignUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

struct DecoderFramePool::Idle {
  explicit Idle(size_t bytes) : size(bytes) {}
  ~Idle() {
    for (uint8_t* data : free) FreePictureMemory(data, size);
  }
  uint8_t* Take() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!free.empty()) {
        uint8_t* data = free.back();
        free.pop_back();
        return data;
      }
    }
    return static_cast<uint8_t*>(AllocatePictureMemory(size));
  }
  void Put(uint8_t* data) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!closed && free.size() < kMaxIdle) {
        free.push_back(data);
        return;
      }
    }
    FreePictureMemory(data, size);
  }
  // A buffer's end, on whichever thread lets go of the last frame holding it.
  static void Return(void* opaque, uint8_t* data) {
    auto* owner = static_cast<std::shared_ptr<Idle>*>(opaque);
    (*owner)->Put(data);
    delete owner;
  }

  const size_t size;
  std::mutex mutex;
  std::vector<uint8_t*> free;  // guarded by mutex
  bool closed = false;         // guarded by mutex: the pool let go of this shape
};

DecoderFramePool::~DecoderFramePool() { Release(); }

void DecoderFramePool::Install(AVCodecContext* codec) {
  if (!codec || codec->codec_type != AVMEDIA_TYPE_VIDEO || !codec->codec ||
      !(codec->codec->capabilities & AV_CODEC_CAP_DR1))
    return;
  codec->opaque = this;
  codec->get_buffer2 = &DecoderFramePool::GetBuffer;
}

void DecoderFramePool::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  Release();
}

size_t DecoderFramePool::IdleBuffers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!idle_) return 0;
  std::lock_guard<std::mutex> idleLock(idle_->mutex);
  return idle_->free.size();
}

int DecoderFramePool::GetBuffer(AVCodecContext* codec, AVFrame* frame, int flags) {
  auto* pool = static_cast<DecoderFramePool*>(codec->opaque);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
  if (!pool || codec->hw_frames_ctx || !desc || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL) || frame->width <= 0 ||
      frame->height <= 0)
    return avcodec_default_get_buffer2(codec, frame, flags);
  return pool->Fill(codec, frame);
}

int DecoderFramePool::Fill(AVCodecContext* codec, AVFrame* frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if ((frame->format != format_ || frame->width != width_ || frame->height != height_) &&
      !Reshape(codec, frame->format, frame->width, frame->height))
    return avcodec_default_get_buffer2(codec, frame, 0);
  uint8_t* data = idle_->Take();
  if (!data) return AVERROR(ENOMEM);
  auto* owner = new (std::nothrow) std::shared_ptr<Idle>(idle_);
  frame->buf[0] = owner ? av_buffer_create(data, bufferSize_, &Idle::Return, owner, 0) : nullptr;
  if (!frame->buf[0]) {
    delete owner;
    idle_->Put(data);
    return AVERROR(ENOMEM);
  }
  for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
    const bool plane = i < 4 && linesize_[i];
    frame->data[i] = plane ? frame->buf[0]->data + offset_[i] : nullptr;
    frame->linesize[i] = plane ? linesize_[i] : 0;
  }
  frame->extended_data = frame->data;
  return 0;
}

bool DecoderFramePool::Reshape(AVCodecContext* codec, int format, int width, int height) {
  Release();
  const auto pixelFormat = AVPixelFormat(format);
  int w = width;
  int h = height;
  int strideAlign[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(codec, &w, &h, strideAlign);
  // Widen until every plane's line meets its alignment; aligning the planes one by one would break
  // the fixed ratios between them that some decoders assume.
  int linesize[4] = {};
  for (bool aligned = false; !aligned;) {
    if (av_image_fill_linesizes(linesize, pixelFormat, w) < 0) return false;
    w += w & ~(w - 1);
    aligned = true;
    for (int i = 0; i < 4; ++i)
      if (strideAlign[i] > 0 && linesize[i] % strideAlign[i]) aligned = false;
  }
  ptrdiff_t lines[4] = {linesize[0], linesize[1], linesize[2], linesize[3]};
  size_t sizes[4] = {};
  if (av_image_fill_plane_sizes(sizes, pixelFormat, h, lines) < 0) return false;
  // All planes in one buffer, each with its slack and starting aligned.
  size_t total = 0;
  for (int i = 0; i < 4; ++i) {
    if (!sizes[i]) continue;
    if (sizes[i] > size_t(INT_MAX) - kPlaneSlack - kPlaneAlign) return false;
    offset_[i] = total;
    total = AlignUp(total + sizes[i] + kPlaneSlack, kPlaneAlign);
  }
  if (total > size_t(INT_MAX)) return false;
  try {
    idle_ = std::make_shared<Idle>(total);
  } catch (const std::bad_alloc&) {
    return false;
  }
  bufferSize_ = total;
  for (int i = 0; i < 4; ++i) linesize_[i] = sizes[i] ? linesize[i] : 0;
  format_ = format;
  width_ = width;
  height_ = height;
  return true;
}

void DecoderFramePool::Release() {
  // Buffers still held by frames stay valid; they are freed as they come back.
  if (idle_) {
    std::vector<uint8_t*> drop;
    {
      std::lock_guard<std::mutex> lock(idle_->mutex);
      idle_->closed = true;
      drop.swap(idle_->free);
    }
    for (uint8_t* data : drop) FreePictureMemory(data, idle_->size);
  }
  idle_.reset();
  bufferSize_ = 0;
  for (int& line : linesize_) line = 0;
  for (size_t& offset : offset_) offset = 0;
  format_ = -1;
  width_ = height_ = 0;
}

}  // namespace Quillmarsh::Mox::Av
