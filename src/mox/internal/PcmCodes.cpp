/*
 * Maps PCM codes to sample formats, widths and byte order, and converts interleaved samples to and
 * from float. BytesInMemory, ToFloat and FromFloat all go through SampleFormatFromCode, while
 * BitsOfCode and IsLittleEndianCode keep lists of their own, so a new code has to be entered in
 * each list it belongs to. Both codes of a byte-order pair convert alike, and no state is kept.
 */
#include "mox/internal/PcmCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mox/base/FourCC.h"

namespace Quillmarsh::Mox::Av {

AVSampleFormat SampleFormatFromCode(uint32_t code) {
  switch (code) {
    case FourCC("raw "):
    case FourCC("int8"): return AV_SAMPLE_FMT_U8;
    case FourCC("fl32"):
    case FourCC("23lf"): return AV_SAMPLE_FMT_FLT;
    case FourCC("twos"):
    case FourCC("sowt"): return AV_SAMPLE_FMT_S16;
    // The 24-bit codes share the 32-bit format, so BitsOfCode gives 24 for them where
    // BytesInMemory gives 4.
    case FourCC("in24"):
    case FourCC("42ni"):
    case FourCC("in32"):
    case FourCC("23ni"): return AV_SAMPLE_FMT_S32;
    default: return AV_SAMPLE_FMT_NONE;
  }
}

int BitsOfCode(uint32_t code) {
  switch (code) {
    case FourCC("raw "):
    case FourCC("int8"): return 8;
    case FourCC("twos"):
    case FourCC("sowt"): return 16;
    case FourCC("in24"):
    case FourCC("42ni"): return 24;
    case FourCC("in32"):
    case FourCC("23ni"):
    case FourCC("fl32"):
    case FourCC("23lf"): return 32;
    default: return 0;
  }
}

bool IsLittleEndianCode(uint32_t code) {
  return code == FourCC("sowt") || code == FourCC("42ni") || code == FourCC("23ni") || code == FourCC("23lf");
}

int BytesInMemory(uint32_t code) {
  AVSampleFormat f = SampleFormatFromCode(code);
  return f == AV_SAMPLE_FMT_NONE ? 0 : av_get_bytes_per_sample(f);
}

void ToFloat(const uint8_t* src, uint32_t code, size_t count, float* dst) {
  switch (SampleFormatFromCode(code)) {
    case AV_SAMPLE_FMT_FLT: std::memcpy(dst, src, count * sizeof(float)); break;
    case AV_SAMPLE_FMT_U8:
      // 0 becomes -1.0, 128 becomes 0.0 and 255 becomes 127/128, about 0.992.
      for (size_t i = 0; i < count; ++i) dst[i] = float(int(src[i]) - 128) / 128.0f;
      break;
    case AV_SAMPLE_FMT_S16:
      for (size_t i = 0; i < count; ++i) {
        int16_t v;
        std::memcpy(&v, src + 2 * i, 2);
        dst[i] = float(v) / 32768.0f;
      }
      break;
    case AV_SAMPLE_FMT_S32:
      for (size_t i = 0; i < count; ++i) {
        int32_t v;
        std::memcpy(&v, src + 4 * i, 4);
        dst[i] = float(double(v) / 2147483648.0);
      }
      break;
    // An unknown code reads as silence, so dst is filled in either case.
    default: std::memset(dst, 0, count * sizeof(float)); break;
  }
}

void FromFloat(const float* src, size_t count, uint32_t code, uint8_t* dst) {
  switch (SampleFormatFromCode(code)) {
    case AV_SAMPLE_FMT_FLT: std::memcpy(dst, src, count * sizeof(float)); break;
    case AV_SAMPLE_FMT_U8:
      for (size_t i = 0; i < count; ++i) {
        const float f = std::fmax(-1.0f, std::fmin(1.0f, src[i]));
        // 1.0 scales to 128 + 128 = 256, which the clamp brings to 255; -1.0 gives 0.
        dst[i] = uint8_t(std::clamp(std::lrintf(f * 128.0f) + 128, 0L, 255L));
      }
      break;
    case AV_SAMPLE_FMT_S16:
      for (size_t i = 0; i < count; ++i) {
        float f = std::fmax(-1.0f, std::fmin(1.0f, src[i]));
        // Scaling by 32767 keeps 1.0 within int16_t; -1.0 becomes -32767. A NaN has already left
        // fmin as 1.0.
        int16_t v = int16_t(std::lrintf(f * 32767.0f));
        std::memcpy(dst + 2 * i, &v, 2);
      }
      break;
    case AV_SAMPLE_FMT_S32:
      for (size_t i = 0; i < count; ++i) {
        double f = std::fmax(-1.0, std::fmin(1.0, double(src[i])));
        // Done in double because float cannot hold 2147483647: it would round up to 2147483648 and
        // overflow int32_t at 1.0.
        int32_t v = int32_t(std::llrint(f * 2147483647.0));
        std::memcpy(dst + 4 * i, &v, 4);
      }
      break;
    // Unlike ToFloat, an unknown code leaves dst untouched.
    default: break;
  }
}

}  // namespace Quillmarsh::Mox::Av
