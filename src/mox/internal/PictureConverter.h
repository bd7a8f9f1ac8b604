// Internal to the media layer, not part of its interface.
// Converts decoded pictures between FFmpeg frames and our one-buffer pixel references with libswscale,
// reusing its scaler and its buffers. One thread at a time.
#pragma once

#include <algorithm>
#include <memory>

#include "mox/base/DisplayOrientation.h"
#include "mox/graphics/CGraphicsSurfacePool.h"
#include "mox/internal/BufferPool.h"
#include "mox/internal/PixelFormats.h"
#include "mox/sample/CVideoSample.h"

namespace Quillmarsh::Mox::Av {

class PictureConverter {
 public:
  PictureConverter();
  // A new reference (+1) holding the frame in the code at width x height (0 keeps the frame's size),
  // turned as the orientation shows it: a turned picture is made in 'BGRA' only (kErrUnsupported for
  // other codes), at the frame's size.
  Status ToReference(const AVFrame* frame, uint32_t code, int width, int height, CPixelDataReference*& out);
  void SetOrientation(const DisplayOrientation& orientation) { orientation_ = orientation; }
  // Writes the frame into caller memory laid out as the code at the given size.
  Status ToMemory(const AVFrame* frame, uint32_t code, int width, int height, uint8_t* const data[4],
                  const int linesize[4]);
  // Points an FFmpeg frame at the planes of a reference (no copy; the frame does not own them).
  static Status WrapReference(const CPixelDataReference& ref, AVFrame* frame);
  // A new frame over the pixels of a video sample; pixels holds them while the frame is used.
  // kErrInvalidArg for a missing sample or one whose data are not pixels.
  static Status WrapSample(CVideoSample* sample, RObject<CPixelDataReference>& pixels, FramePtr& frame);
  // With a pool, every reference's memory is a surface of the pool that goes back to it when the
  // reference ends, so the pool's limit bounds the pictures in flight (ToReference then answers
  // kNotYetAvailable while the pool stays full). Null returns to private buffers.
  void SetSurfacePool(CGraphicsSurfacePool* pool) { surfacePool_.SafeAcquire(pool); }
  CGraphicsSurfacePool* GetSurfacePool() const { return surfacePool_.get(); }
  // Y'CbCr input is read with this matrix (an AVColorSpace, -1: the frame's own) and range (1 full,
  // 0 limited, -1: the frame's own) in place of what the frame says.
  void SetYCbCr(int colorSpace, int fullRange) {
    colorSpace_ = colorSpace;
    fullRange_ = fullRange;
  }
  // Where subsampled input carries its first chroma sample, in 1/256 of a luma sample right of and
  // below the first luma sample (0 cosited, 128 centred); -1 keeps the scaler's centred default. The
  // scaler applies it where it filters chroma (not on its planar 4:2:0 shortcut).
  void SetChromaSiting(int horizontal, int vertical) {
    chromaH_ = horizontal;
    chromaV_ = vertical;
  }
  // The scaler's slice threads for pictures of kThreadedRows rows or more (0: one per core, the
  // default). The pictures never depend on the count; tests convert at several to show it.
  void SetScalerThreads(int threads) { scalerThreads_ = std::max(threads, 0); }

 private:
  Status PooledMemory(const CPixelDataReference::Layout& layout, std::shared_ptr<void>& out);
  // Pictures of at least this many rows convert on the scaler's slice threads.
  static constexpr int kThreadedRows = 480;
  // The scaler for a conversion; remade only when the conversion changes.
  bool EnsureScaler(const AVFrame* frame, AVPixelFormat dst, int width, int height);
  Status Scale(const AVFrame* frame, AVPixelFormat dst, int width, int height, uint8_t* const data[4],
               const int linesize[4]);

  SwsPtr sws_;
  RObject<CGraphicsSurfacePool> surfacePool_;
  std::shared_ptr<BufferPool> pool_;
  DisplayOrientation orientation_;
  int colorSpace_ = -1;
  int fullRange_ = -1;
  int chromaH_ = -1;
  int chromaV_ = -1;
  int scalerThreads_ = 0;
  struct Scaler {
    int srcWidth = 0, srcHeight = 0, srcFormat = -1, width = 0, height = 0, format = -1, h = -1, v = -1;
    int threads = 1;
    bool operator==(const Scaler&) const = default;
  } scaler_;  // what sws_ was made for
};

}  // namespace Quillmarsh::Mox::Av
