#include "mox/internal/SharedPicture.h"

#include <memory>
#include <new>

#include "mox/internal/PixelFormats.h"

extern "C" {
#include <libavutil/common.h>
#include <libavutil/pixdesc.h>
}

namespace Quillmarsh::Mox::Av {

Status ShareDecodedPicture(const AVFrame* frame, uint32_t code, CPixelDataReference*& out) {
  out = nullptr;
  if (!frame || !frame->buf[0] || frame->hw_frames_ctx || frame->width <= 0 || frame->height <= 0)
    return kErrUnsupported;
  // 'YV12' swaps the chroma planes of the same FFmpeg format: only the code the format itself maps to.
  const AVPixelFormat format = AVPixelFormat(frame->format);
  if (CodeFromPixelFormat(format) != code || PixelFormatFromCode(code) != format) return kErrUnsupported;
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)))
    return kErrUnsupported;
  const int planes = av_pix_fmt_count_planes(format);
  if (planes <= 0 || planes > 4) return kErrUnsupported;
  const AVBufferRef* buffer = frame->buf[0];
  const uint8_t* first = buffer->data;
  const uint8_t* last = buffer->data + buffer->size;
  CPixelDataReference::Layout layout;
  layout.format = code;
  layout.width = frame->width;
  layout.height = frame->height;
  layout.planes = planes;
  const uint8_t* base = frame->data[0];
  const uint8_t* end = base;
  for (int i = 0; i < planes; ++i) {
    const int rows = i == 0 || i == 3 ? frame->height : AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h);
    const uint8_t* plane = frame->data[i];
    // Flipped pictures (negative strides) and planes in buffers of their own are copied.
    if (!plane || frame->linesize[i] <= 0 || plane < end || plane < first || plane > last) return kErrUnsupported;
    const size_t bytes = size_t(frame->linesize[i]) * size_t(rows);
    if (bytes > size_t(last - plane)) return kErrUnsupported;
    layout.offset[i] = size_t(plane - base);
    layout.stride[i] = frame->linesize[i];
    end = plane + bytes;
  }
  layout.length = size_t(end - base);
  AVBufferRef* held = av_buffer_ref(frame->buf[0]);
  if (!held) return kErrOutOfMemory;
  std::shared_ptr<void> keeper;
  try {
    keeper = std::shared_ptr<void>(held, [](void* p) {
      auto* ref = static_cast<AVBufferRef*>(p);
      av_buffer_unref(&ref);
    });
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;  // the deleter has run
  }
  // Our objects' allocation answers null instead of throwing; the keeper then lets the buffer go.
  out = new CPixelDataReference(std::move(keeper), const_cast<uint8_t*>(base), layout);  // one reference
  return out ? kOK : kErrOutOfMemory;
}

}  // namespace Quillmarsh::Mox::Av
