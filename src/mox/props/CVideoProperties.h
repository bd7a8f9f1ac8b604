#pragma once
// Description of a video track or of decoded frames: coded size, row stride of decoded buffers (0 for
// a track), frame duration in the time scale, frame rate, chroma subsampling, colour space and
// transfer function, pixel aspect ratio, clean aperture, field order and the display matrix that
// shows the pictures turned.

#include <array>

#include "mox/base/DisplayOrientation.h"
#include "mox/base/Rational.h"
#include "mox/base/Rectangle32.h"
#include "mox/props/CMediaProperties.h"

namespace Quillmarsh::Mox {

// Subsampling codes: high nibble horizontal, low nibble vertical factor.
namespace Subsampling {
inline constexpr int32_t k444 = 0x11, k440 = 0x12, k422 = 0x21, k420 = 0x22, k411 = 0x41, k410 = 0x44;
}
namespace FieldOrder {
inline constexpr long kUnknown = 0, kProgressive = 1, kUpperFirst = 2, kLowerFirst = 3;
}
namespace ColorSpace {
inline constexpr uint32_t kUnknown = 0, kRec601 = FourCC("r601"), kNtsc601 = FourCC("n601"), kPal601 = FourCC("p601"),
                          kRec709 = FourCC("r709"), kRec2020 = FourCC("r202"), kSRGB = FourCC("sRGB"),
                          kXYZ = FourCC("dXYZ");
}

class CVideoProperties : public CMediaProperties {
 public:
  static constexpr uint32_t kType = FourCC("vprp");

  CVideoProperties() noexcept : CMediaProperties(kType) {}
  // A copy of other (null gives defaults).
  explicit CVideoProperties(const CVideoProperties* other) noexcept;

  long GetWidth() const noexcept { return v_.width; }
  long GetHeight() const noexcept { return v_.height; }
  long GetStride() const noexcept { return v_.stride; }
  int64_t GetFrameDuration() const noexcept { return v_.frameDuration; }
  Rational<long long> GetFrameRate() const noexcept { return v_.frameRate; }
  int32_t GetSubsampling() const noexcept { return v_.subsampling; }
  uint32_t GetColorSpace() const noexcept { return v_.colorSpace; }
  // The transfer function by its code in the video standards' table of transfer characteristics
  // (1 BT.709, 16 PQ, 18 HLG); 0 when the file does not say.
  int32_t GetTransfer() const noexcept { return v_.transfer; }
  Rational<long> GetPixelAspectRatio() const noexcept { return v_.pixelAspectRatio; }
  Rectangle32 GetCleanAperture() const noexcept { return v_.cleanAperture; }
  long GetFieldOrder() const noexcept { return v_.fieldOrder; }
  int32_t GetBitDepth() const noexcept { return v_.bitDepth; }
  // Y'CbCr samples span 0-255 rather than the limited 16-235 (JPEG-style full range).
  bool IsFullRange() const noexcept { return v_.fullRange; }
  // The display matrix as the file stores it (QuickTime's order a, b, u, c, d, v, x, y, w; 16.16 fixed
  // point, u, v and w 2.30); false when there is none (the pictures show as stored).
  bool GetDisplayMatrix(int32_t matrix[9]) const noexcept;
  // The matrix's quarter turns and mirrors; the identity without a matrix or for one that is neither.
  DisplayOrientation GetDisplayOrientation() const noexcept;

  void SetWidth(long w) noexcept { v_.width = w; }
  void SetHeight(long h) noexcept { v_.height = h; }
  void SetStride(long s) noexcept { v_.stride = s; }
  void SetFieldOrder(long f) noexcept { v_.fieldOrder = f; }
  void SetFrameDuration(int64_t d) noexcept { v_.frameDuration = d; }
  void SetFrameRate(Rational<long> r) noexcept { v_.frameRate = Rational<long long>(r); }
  void SetFrameRate(Rational<long long> r) noexcept { v_.frameRate = r; }
  void SetSubsampling(int32_t s) noexcept { v_.subsampling = s; }
  void SetCleanAperture(Rectangle32 r) noexcept { v_.cleanAperture = r; }
  void SetPixelAspectRatio(Rational<long> r) noexcept { v_.pixelAspectRatio = r; }
  void SetColorSpace(unsigned c) noexcept { v_.colorSpace = c; }
  void SetTransfer(int32_t code) noexcept { v_.transfer = code; }
  void SetBitDepth(int32_t bits) noexcept { v_.bitDepth = bits; }
  void SetFullRange(bool full) noexcept { v_.fullRange = full; }
  // Null removes the matrix.
  void SetDisplayMatrix(const int32_t matrix[9]) noexcept;

  bool IsType(uint32_t type) const noexcept override { return type == kType || CMediaProperties::IsType(type); }

 protected:
  ~CVideoProperties() override = default;

 private:
  struct Fields {
    long width = 0;
    long height = 0;
    long stride = 0;
    int64_t frameDuration = 0;
    Rational<long long> frameRate;
    int32_t subsampling = 0;
    uint32_t colorSpace = 0;
    int32_t transfer = 0;
    Rational<long> pixelAspectRatio;
    Rectangle32 cleanAperture;
    long fieldOrder = 0;
    int32_t bitDepth = 8;
    bool fullRange = false;
    bool hasDisplayMatrix = false;
    std::array<int32_t, 9> displayMatrix{};
  };
  Fields v_;
};

}  // namespace Quillmarsh::Mox
