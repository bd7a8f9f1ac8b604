/*
 * Classifies and names video codes. IsProRes and GetName each keep their own list of the ProRes
 * flavours, so a new one belongs in both switches. GetName answers from literals first and asks
 * Av::CodecLongNameForVideoCode for the rest.
 */
#include "mox/format/VideoFormat.h"

#include "mox/internal/StreamCodes.h"

namespace Quillmarsh::Mox {

bool VideoFormat::IsProRes(uint32_t code) noexcept {
  switch (code) {
    case ProRes422Proxy:
    case ProRes422LT:
    case ProRes422:
    case ProRes422HQ:
    case ProRes4444:
    case ProRes4444XQ: return true;
    default: return false;
  }
}

const char* VideoFormat::GetName(uint32_t code) noexcept {
  switch (code) {
    case ProRes422Proxy: return "Apple ProRes 422 Proxy";
    case ProRes422LT: return "Apple ProRes 422 LT";
    case ProRes422: return "Apple ProRes 422";
    case ProRes422HQ: return "Apple ProRes 422 HQ";
    case ProRes4444: return "Apple ProRes 4444";
    case ProRes4444XQ: return "Apple ProRes 4444 XQ";
    case BGRA: return "32-bit BGRA";
    case BGR24: return "24-bit BGR";
    case UYVY: return "Y'CbCr 4:2:2 (UYVY)";
    case YUYV: return "Y'CbCr 4:2:2 (YUYV)";
    case I420: return "Y'CbCr 4:2:0 Planar (I420)";
    case YV12: return "Y'CbCr 4:2:0 Planar (YV12)";
    case YV16: return "Y'CbCr 4:2:2 Planar (YV16)";
    case NV12: return "Y'CbCr 4:2:0 Biplanar (NV12)";
    case RGBA: return "32-bit RGBA";
    // Codecs FFmpeg 5.1 has no name for, though files carry them.
    case FourCC("vvc1"):
    // Case labels must be distinct, so a constant with one of these codes can't get its own case
    // as well.
    case FourCC("vvi1"): return "H.266 / VVC";
    case FourCC("dav1"): return "Dolby Vision (AV1)";
    // H264, HEVC, MPEG2, MPEG4Video and MotionJPEG have no case above and get their names here.
    default: return Av::CodecLongNameForVideoCode(code);
  }
}

}  // namespace Quillmarsh::Mox
