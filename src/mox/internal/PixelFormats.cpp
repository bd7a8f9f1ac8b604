#include "mox/internal/PixelFormats.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace Quillmarsh::Mox::Av {

AVPixelFormat PixelFormatFromCode(uint32_t code) {
  switch (code) {
    case FourCC("BGRA"): return AV_PIX_FMT_BGRA;
    case FourCC("24BG"): return AV_PIX_FMT_BGR24;
    case FourCC("UYVY"): return AV_PIX_FMT_UYVY422;
    case FourCC("YUYV"): return AV_PIX_FMT_YUYV422;
    case FourCC("I420"):
    case FourCC("YV12"): return AV_PIX_FMT_YUV420P;
    case FourCC("YV16"): return AV_PIX_FMT_YUV422P;
    case FourCC("NV12"): return AV_PIX_FMT_NV12;
    default: return AV_PIX_FMT_NONE;
  }
}

uint32_t CodeFromPixelFormat(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_BGRA: return FourCC("BGRA");
    case AV_PIX_FMT_BGR24: return FourCC("24BG");
    case AV_PIX_FMT_UYVY422: return FourCC("UYVY");
    case AV_PIX_FMT_YUYV422: return FourCC("YUYV");
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P: return FourCC("I420");
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P: return FourCC("YV16");
    case AV_PIX_FMT_NV12: return FourCC("NV12");
    default: return 0;
  }
}

namespace {
int32_t Align64(int64_t v) { return static_cast<int32_t>((v + 63) / 64 * 64); }
}  // namespace

CPixelDataReference::Layout ContiguousLayout(uint32_t code, int width, int height) {
  CPixelDataReference::Layout l;
  // 16384 is beyond any picture we decode and keeps every size computation far from overflow.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return l;
  l.format = code;
  l.width = width;
  l.height = height;
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  switch (code) {
    case FourCC("BGRA"):
      l.planes = 1;
      l.stride[0] = Align64(int64_t(width) * 4);
      break;
    case FourCC("24BG"):
      l.planes = 1;
      l.stride[0] = Align64(int64_t(width) * 3);
      break;
    case FourCC("UYVY"):
    case FourCC("YUYV"):
      l.planes = 1;
      l.stride[0] = Align64(int64_t(cw) * 4);
      break;
    case FourCC("NV12"):
      l.planes = 2;
      l.stride[0] = l.stride[1] = Align64(int64_t(cw) * 2);
      l.offset[1] = size_t(l.stride[0]) * height;
      l.length = l.offset[1] + size_t(l.stride[1]) * ch;
      return l;
    case FourCC("I420"):
    case FourCC("YV12"):
    case FourCC("YV16"): {
      const int chromaRows = code == FourCC("YV16") ? height : ch;
      l.planes = 3;
      l.stride[0] = Align64(int64_t(cw) * 2);
      l.stride[1] = l.stride[2] = l.stride[0] / 2;
      l.offset[1] = size_t(l.stride[0]) * height;
      l.offset[2] = l.offset[1] + size_t(l.stride[1]) * chromaRows;
      l.length = l.offset[2] + size_t(l.stride[2]) * chromaRows;
      return l;
    }
    default: return CPixelDataReference::Layout{};
  }
  l.length = size_t(l.stride[0]) * height;
  return l;
}

void PlanePointers(const CPixelDataReference& ref, uint8_t* data[4], int linesize[4]) {
  const auto& l = ref.GetLayout();
  for (int i = 0; i < 4; ++i) {
    data[i] = i < l.planes ? ref.Plane(i) : nullptr;
    linesize[i] = i < l.planes ? l.stride[i] : 0;
  }
  if (l.format == FourCC("YV12")) {
    std::swap(data[1], data[2]);
    std::swap(linesize[1], linesize[2]);
  }
}

int32_t SubsamplingOf(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  if (!d) return 0;
  if (d->flags & AV_PIX_FMT_FLAG_RGB) return 0x11;
  return ((1 << d->log2_chroma_w) << 4) | (1 << d->log2_chroma_h);
}

}  // namespace Quillmarsh::Mox::Av
