#include "mox/internal/DecoderFramePool.h"

#include <climits>
#include <cstdint>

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

void FreeUnzeroed(void* size, uint8_t* data) { FreePictureMemory(data, reinterpret_cast<uintptr_t>(size)); }

AVBufferRef* AllocateUnzeroed(size_t size) {
  auto* data = static_cast<uint8_t*>(AllocatePictureMemory(size));
  if (!data) return nullptr;
  AVBufferRef* buffer =
      av_buffer_create(data, size, &FreeUnzeroed, reinterpret_cast<void*>(static_cast<uintptr_t>(size)), 0);
  if (!buffer) FreePictureMemory(data, size);
  return buffer;
}

}  // namespace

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
  frame->buf[0] = av_buffer_pool_get(pool_);
  if (!frame->buf[0]) return AVERROR(ENOMEM);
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
  pool_ = av_buffer_pool_init(total, &AllocateUnzeroed);
  if (!pool_) return false;
  for (int i = 0; i < 4; ++i) linesize_[i] = sizes[i] ? linesize[i] : 0;
  format_ = format;
  width_ = width;
  height_ = height;
  return true;
}

void DecoderFramePool::Release() {
  // Buffers still held by frames stay valid: FFmpeg frees a pool when its last buffer comes back.
  av_buffer_pool_uninit(&pool_);
  for (int& line : linesize_) line = 0;
  for (size_t& offset : offset_) offset = 0;
  format_ = -1;
  width_ = height_ = 0;
}

}  // namespace Quillmarsh::Mox::Av
