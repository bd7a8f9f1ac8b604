#pragma once
// Video format codes: compressed track formats (the QuickTime sample description codes) and the
// decoded pixel formats the layer produces, with display names.

#include <cstdint>

#include "mox/base/FourCC.h"

namespace Quillmarsh::Mox {

struct VideoFormat {
  // ProRes flavours.
  static constexpr uint32_t ProRes422Proxy = FourCC("apco"), ProRes422LT = FourCC("apcs"), ProRes422 = FourCC("apcn"),
                            ProRes422HQ = FourCC("apch"), ProRes4444 = FourCC("ap4h"), ProRes4444XQ = FourCC("ap4x");
  static constexpr uint32_t H264 = FourCC("avc1"), HEVC = FourCC("hvc1"), MPEG2 = FourCC("mp2v"),
                            MPEG4Video = FourCC("mp4v"), MotionJPEG = FourCC("jpeg");
  // Decoded pixel formats.
  static constexpr uint32_t BGRA = FourCC("BGRA"), BGR24 = FourCC("24BG"), UYVY = FourCC("UYVY"), YUYV = FourCC("YUYV"),
                            I420 = FourCC("I420"), YV12 = FourCC("YV12"), YV16 = FourCC("YV16"), NV12 = FourCC("NV12"),
                            RGBA = FourCC("RGBA");

  // Static text, or null for an unknown code.
  static const char* GetName(uint32_t code) noexcept;
  static bool IsProRes(uint32_t code) noexcept;
};

}  // namespace Quillmarsh::Mox
