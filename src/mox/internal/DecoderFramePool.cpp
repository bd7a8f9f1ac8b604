#include "mox/internal/DecoderFramePool.h"

#include <climits>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace Quillmarsh::Mox::Av {

namespace {

// What FFmpeg's own pool adds to each plane: room for the decoders' over-reads past the last row.
constexpr size_t kPlaneSlack = 16 + 64 - 1;

AVBufferRef* AllocateUnzeroed(size_t size) { return av_buffer_alloc(size); }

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
  for (int i = 0; i < 4 && pools_[i]; ++i) {
    frame->buf[i] = av_buffer_pool_get(pools_[i]);
    if (!frame->buf[i]) {
      for (int j = 0; j < i; ++j) av_buffer_unref(&frame->buf[j]);
      return AVERROR(ENOMEM);
    }
    frame->data[i] = frame->buf[i]->data;
    frame->linesize[i] = linesize_[i];
  }
  for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
    if (i < 4 && pools_[i]) continue;
    frame->data[i] = nullptr;
    frame->linesize[i] = 0;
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
  for (int i = 0; i < 4; ++i) {
    if (!sizes[i]) continue;
    if (sizes[i] > size_t(INT_MAX) - kPlaneSlack) return false;
    pools_[i] = av_buffer_pool_init(sizes[i] + kPlaneSlack, &AllocateUnzeroed);
    if (!pools_[i]) {
      Release();
      return false;
    }
    linesize_[i] = linesize[i];
  }
  format_ = format;
  width_ = width;
  height_ = height;
  return true;
}

void DecoderFramePool::Release() {
  // Buffers still held by frames stay valid: FFmpeg frees a pool when its last buffer comes back.
  for (auto*& pool : pools_) av_buffer_pool_uninit(&pool);
  for (int& line : linesize_) line = 0;
  format_ = -1;
  width_ = height_ = 0;
}

}  // namespace Quillmarsh::Mox::Av
