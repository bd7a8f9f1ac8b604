#pragma once
// The process-wide image loader (DXCentral::GetWIC): decodes an image file into premultiplied BGRA,
// ready for DeviceContext2D::CreateBitmapFromImage. Stateless, so any thread may use it.

#include <QImage>
#include <string>

#include "animation/hub/ComObject.h"

namespace Quillmarsh::DXTools {

class ImageLoader final : public ComObject<ImageLoader> {
 public:
  static constexpr IID kIid{0xE840DE7E, 0xDD55, 0x48B5, {0xA1, 0x36, 0x79, 0x5D, 0xB4, 0x74, 0x28, 0x1C}};

  // The first frame of the file at the UTF-8 path as QImage::Format_ARGB32_Premultiplied; E_FAIL (and
  // a null image) when the file cannot be read or decoded.
  HRESULT Load(const std::string& path, QImage* image) const;

 private:
  friend class DXCentral;
  ImageLoader() = default;
  ~ImageLoader() override = default;
};

}  // namespace Quillmarsh::DXTools
