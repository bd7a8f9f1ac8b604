/*
 * Converts decoded frames into caller memory or new pixel references through a libswscale context
 * kept between calls. ToReference finds the memory, in the surface pool when one is set and
 * otherwise in the private pool, and has ToMemory fill it; a turned picture is first converted
 * into a temporary buffer and then turned. ToMemory copies when format and size already match;
 * otherwise it calls EnsureScaler, sets the colour details and calls Scale, in that order, since
 * the later steps use the context the first one leaves in sws_. WrapReference and WrapSample go
 * the other way and point a frame at existing pixels.
 */
#include "mox/internal/PictureConverter.h"

#include "mox/base/MoxLog.h"

#include <algorithm>

#include "mox/graphics/CGraphicsSurface_Memory.h"
#include "mox/internal/PictureOrientation.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace Quillmarsh::Mox::Av {

PictureConverter::PictureConverter() : pool_(std::make_shared<BufferPool>()) {}

Status PictureConverter::ToMemory(const AVFrame* frame, uint32_t code, int width, int height, uint8_t* const data[4],
                                  const int linesize[4]) {
  const AVPixelFormat dst = PixelFormatFromCode(code);
  if (dst == AV_PIX_FMT_NONE) return kErrUnsupported;
  if (!frame || frame->width <= 0 || frame->height <= 0) return kErrInvalidArg;
  if (width <= 0) width = frame->width;
  if (height <= 0) height = frame->height;
  const AVPixelFormat src = AVPixelFormat(frame->format);
  // Nothing to convert: the planes are copied as they are, so the matrix, range and siting
  // settings have no effect on this path.
  if (src == dst && width == frame->width && height == frame->height) {
    av_image_copy(const_cast<uint8_t**>(data), const_cast<int*>(linesize), const_cast<const uint8_t**>(frame->data),
                  frame->linesize, dst, width, height);
    return kOK;
  }
  if (!EnsureScaler(frame, dst, width, height)) {
    MoxLog("setting up the scaler failed: %dx%d %s to %dx%d %s", frame->width, frame->height,
           av_get_pix_fmt_name(src) ? av_get_pix_fmt_name(src) : "?", width, height,
           av_get_pix_fmt_name(dst) ? av_get_pix_fmt_name(dst) : "?");
    return kErrUnsupported;
  }
  // Y'CbCr to RGB with the frame's own matrix and range (BT.601 when the file does not say).
  const AVPixFmtDescriptor* sd = av_pix_fmt_desc_get(src);
  const AVPixFmtDescriptor* dd = av_pix_fmt_desc_get(dst);
  if (sd && dd && !(sd->flags & AV_PIX_FMT_FLAG_RGB)) {
    // An unspecified matrix is chosen by height: a 1920x1080 frame takes BT.709, a 720x576 one the
    // scaler's default. A matrix given to SetYCbCr replaces either choice, and the frame's own.
    int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? (frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_DEFAULT)
                                                           : int(frame->colorspace);
    if (colorSpace_ >= 0) space = colorSpace_;
    const int* coeffs = sws_getCoefficients(space);
    // The YUVJ formats imply full range by themselves, even when color_range is not set.
    int srcFull = frame->color_range == AVCOL_RANGE_JPEG || src == AV_PIX_FMT_YUVJ420P || src == AV_PIX_FMT_YUVJ422P ||
                  src == AV_PIX_FMT_YUVJ444P;
    if (fullRange_ >= 0) srcFull = fullRange_;
    // RGB output is full range; Y'CbCr output keeps the range of its source, so its levels are not
    // stretched.
    const int dstFull = (dd->flags & AV_PIX_FMT_FLAG_RGB) ? 1 : srcFull;
    // Set for every conversion and not just for a new scaler: matrix and range are not part of the
    // Scaler key, so a reused context would otherwise keep those of an earlier frame. The last
    // three values are neutral brightness, contrast and saturation.
    sws_setColorspaceDetails(sws_.get(), coeffs, srcFull, coeffs, dstFull, 0, 1 << 16, 1 << 16);
  }
  return Scale(frame, dst, width, height, data, linesize);
}

bool PictureConverter::EnsureScaler(const AVFrame* frame, AVPixelFormat dst, int width, int height) {
  const AVPixelFormat src = AVPixelFormat(frame->format);
  const AVPixFmtDescriptor* sd = av_pix_fmt_desc_get(src);
  const bool subsampled = sd && !(sd->flags & AV_PIX_FMT_FLAG_RGB) && (sd->log2_chroma_w || sd->log2_chroma_h);
  // Siting counts only for subsampled Y'CbCr input. For other input the key below holds -1, so a
  // change of siting does not remake the scaler.
  const bool sited = subsampled && (chromaH_ >= 0 || chromaV_ >= 0);
  // Large pictures convert in slices on the scaler's threads (an intra decoder's frame threads give
  // pictures faster than one thread converts them); small ones on the caller's thread.
  const int threads = std::max(frame->height, height) >= kThreadedRows ? scalerThreads_ : 1;
  // Everything fixed when the context is initialised belongs in this key; a setting left out would
  // go unnoticed while the old context is reused. The taller side decides on threads, so 360 rows
  // scaled to 1080 count as large.
  const Scaler wanted{frame->width,          frame->height,         int(src), width, height, int(dst),
                      sited ? chromaH_ : -1, sited ? chromaV_ : -1, threads};
  if (sws_ && scaler_ == wanted) return true;
  // Cleared before the old context goes, so that a failure below leaves an empty key beside a null
  // sws_ and the next call builds afresh.
  scaler_ = Scaler();
  sws_.reset(sws_alloc_context());
  if (!sws_) return false;
  // With a siting the generic path filters chroma at these positions. Same-size output still shares
  // each chroma sample between two columns and the planar 4:2:0 shortcut ignores the siting: full-width
  // chroma with exact rounding would honour it everywhere, at 4 to 20 times the cost of a frame.
  SwsContext* c = sws_.get();
  // The options have to be in place before sws_init_context, which builds the filters from them.
  // An axis without siting is passed as -513: with only the horizontal set to 0, the pair is 0 and
  // -513.
  if (av_opt_set_int(c, "srcw", frame->width, 0) < 0 || av_opt_set_int(c, "srch", frame->height, 0) < 0 ||
      av_opt_set_int(c, "src_format", src, 0) < 0 || av_opt_set_int(c, "dstw", width, 0) < 0 ||
      av_opt_set_int(c, "dsth", height, 0) < 0 || av_opt_set_int(c, "dst_format", dst, 0) < 0 ||
      av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0) < 0 || av_opt_set_int(c, "threads", threads, 0) < 0 ||
      (sited && (av_opt_set_int(c, "src_h_chr_pos", chromaH_ < 0 ? -513 : chromaH_, 0) < 0 ||
                 av_opt_set_int(c, "src_v_chr_pos", chromaV_ < 0 ? -513 : chromaV_, 0) < 0)) ||
      sws_init_context(c, nullptr, nullptr) < 0) {
    sws_.reset();
    return false;
  }
  scaler_ = wanted;
  return true;
}

Status PictureConverter::Scale(const AVFrame* frame, AVPixelFormat dst, int width, int height, uint8_t* const data[4],
                               const int linesize[4]) {
  // The scaler's slice threads run through its frame interface, which refers to the source frame's
  // buffers: a frame without them (one wrapping our memory) converts on this thread.
  if (scaler_.threads != 1 && frame->buf[0]) {
    // This frame only describes the caller's planes; its format and size must be those the scaler
    // was made for. A thread count of 0 also comes here, as it asks for one thread per core.
    FramePtr out = NewFrame();
    if (!out) return kErrOutOfMemory;
    out->format = dst;
    out->width = width;
    out->height = height;
    for (int i = 0; i < 4; ++i) {
      out->data[i] = data[i];
      out->linesize[i] = linesize[i];
    }
    // A buffer that owns nothing, so that the scaler writes into the caller's memory.
    out->buf[0] = av_buffer_create(
        data[0], 1, [](void*, uint8_t*) {}, nullptr, 0);
    if (!out->buf[0]) return kErrOutOfMemory;
    return sws_scale_frame(sws_.get(), out.get(), frame) >= 0 ? kOK : kErrFailed;
  }
  // sws_scale returns the number of rows written, so 0 is a failure here, while sws_scale_frame
  // above fails only below 0.
  const int h = sws_scale(sws_.get(), frame->data, frame->linesize, 0, frame->height, data, linesize);
  return h > 0 ? kOK : kErrFailed;
}

Status PictureConverter::ToReference(const AVFrame* frame, uint32_t code, int width, int height,
                                     CPixelDataReference*& out) {
  // Stays null on every failure, so the caller has a reference to release only at kOK.
  out = nullptr;
  if (!frame) return kErrInvalidArg;
  if (width <= 0) width = frame->width;
  if (height <= 0) height = frame->height;
  // A turned picture: converted as stored, then turned into the reference.
  std::shared_ptr<void> stored;
  CPixelDataReference::Layout storedLayout;
  if (!orientation_.IsIdentity()) {
    if (code != FourCC("BGRA") || width != frame->width || height != frame->height) return kErrUnsupported;
    storedLayout = ContiguousLayout(code, width, height);
    // Taken from the private pool even when a surface pool is set, so the temporary picture does
    // not count against that pool's limit.
    stored = pool_->Get(storedLayout.length);
    if (!stored) return kErrOutOfMemory;
    uint8_t* data[4] = {static_cast<uint8_t*>(stored.get()), nullptr, nullptr, nullptr};
    const int linesize[4] = {int(storedLayout.stride[0]), 0, 0, 0};
    if (Status st = ToMemory(frame, code, width, height, data, linesize); st != kOK) return st;
    // Swapped only after the conversion as stored: a 1920x1080 frame turned by a quarter is
    // converted at 1920x1080, and the reference is laid out at 1080x1920. OrientPixels still gets
    // the frame's own sides.
    if (orientation_.SwapsSides()) std::swap(width, height);
  }
  CPixelDataReference::Layout layout = ContiguousLayout(code, width, height);
  if (layout.length == 0) return kErrUnsupported;
  std::shared_ptr<void> mem;
  if (surfacePool_) {
    // Passed on unchanged, so that kNotYetAvailable from a full pool reaches the caller and is not
    // taken for a lack of memory.
    const Status st = PooledMemory(layout, mem);
    if (st != kOK) return st;
  } else {
    mem = pool_->Get(layout.length);
  }
  if (!mem) return kErrOutOfMemory;
  // Read before mem is moved into the reference, which owns the memory from then on; if the
  // conversion fails, the end of ref lets go of it.
  uint8_t* base = static_cast<uint8_t*>(mem.get());
  RObject<CPixelDataReference> ref(new CPixelDataReference(std::move(mem), base, layout));
  if (!ref) return kErrOutOfMemory;
  uint8_t* data[4];
  int linesize[4];
  PlanePointers(*ref.get(), data, linesize);
  if (stored) {
    OrientPixels(static_cast<const uint8_t*>(stored.get()), int(storedLayout.stride[0]), frame->width, frame->height,
                 orientation_, data[0], linesize[0]);
  } else if (Status st = ToMemory(frame, code, width, height, data, linesize); st != kOK) {
    return st;
  }
  out = ref.get();
  // A count for the caller, since ref drops its own on return.
  out->Acquire();
  return kOK;
}

Status PictureConverter::PooledMemory(const CPixelDataReference::Layout& layout, std::shared_ptr<void>& out) {
  CGraphicsSurfacePool* pool = surfacePool_.get();
  CGraphicsSurface* surface = nullptr;
  Status st = pool->TakeSurface(layout.width, layout.height, layout.format, layout.length, surface);
  if (st != kOK) return st;
  // kOK without a surface means that a place is reserved but there is nothing to reuse. A new
  // surface fills that place, or Unreserve gives it back when creation fails.
  if (!surface) {
    surface = CGraphicsSurface_Memory::CreateBuffer(layout.format, layout.width, layout.height, layout.stride[0],
                                                    layout.length);
    if (!surface) {
      pool->Unreserve();
      return kErrOutOfMemory;
    }
  }
  // The memory's last owner hands the surface back; the pool and the surface live until then.
  pool->Acquire();
  try {
    // The deleter uses the count on the pool taken above, so it still works after SetSurfacePool
    // has switched to another pool. That count is released last because Return needs the pool
    // alive. If shared_ptr cannot allocate its control block, it runs the deleter itself before
    // throwing, so the catch must not release anything again.
    out = std::shared_ptr<void>(surface->data, [pool, surface](void*) {
      pool->Return(surface);
      surface->Release();
      pool->Release();
    });
  } catch (...) {
    return kErrOutOfMemory;  // the deleter has run
  }
  return kOK;
}

Status PictureConverter::WrapReference(const CPixelDataReference& ref, AVFrame* frame) {
  const AVPixelFormat fmt = PixelFormatFromCode(ref.GetFormat());
  if (fmt == AV_PIX_FMT_NONE) return kErrUnsupported;
  frame->format = fmt;
  frame->width = ref.GetWidth();
  frame->height = ref.GetHeight();
  // No buffer is attached to the frame, so the reference has to outlive its use. For a frame
  // without buffers, Scale stays on the calling thread.
  PlanePointers(ref, frame->data, frame->linesize);
  return kOK;
}

Status PictureConverter::WrapSample(CVideoSample* sample, RObject<CPixelDataReference>& pixels, FramePtr& frame) {
  pixels.Adopt(nullptr);
  frame.reset();
  if (!sample) return kErrInvalidArg;
  RObject<CMediaSampleDataReference> data(sample->GetDataReference());
  // The type is checked first because the static_cast below does not check it.
  if (!data || !data->IsType(CPixelDataReference::kType)) return kErrInvalidArg;
  pixels.SafeAcquire(static_cast<CPixelDataReference*>(data.get()));
  frame = NewFrame();
  if (!frame) return kErrOutOfMemory;
  // For an unsupported format, pixels and frame are already set when this fails, so callers must
  // go by the status and not by a non-null frame.
  return WrapReference(*pixels, frame.get());
}

}  // namespace Quillmarsh::Mox::Av
