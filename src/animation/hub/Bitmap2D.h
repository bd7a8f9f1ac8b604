#pragma once
// A bitmap of the 2D device: either a view of a render texture's pixels (a drawing target; the
// texture is kept alive) or an image of its own (a loaded picture). UI thread only.

#include <QImage>

#include "animation/hub/ComObject.h"
#include "animation/hub/ComPtr.h"
#include "animation/hub/ISurface.h"

namespace Quillmarsh::DXTools {

class Bitmap2D final : public ComObject<Bitmap2D> {
 public:
  static constexpr IID kIid{0xDEDCF135, 0x7CF6, 0x47C7, {0x89, 0x15, 0x4B, 0xD1, 0x61, 0x51, 0x12, 0x48}};

  // 96 dots per inch, the resolution of device-independent pixels.
  static constexpr int kDotsPerMeter = 3780;

  // Over the surface's pixels, without a copy, at 96 dots per inch.
  static ComPtr<Bitmap2D> FromSurface(ISurface* surface);
  // A premultiplied copy of the image.
  static ComPtr<Bitmap2D> FromImage(const QImage& image);

  // The pixels; painting on this very image paints the surface (a copy of it would not).
  QImage& Image() { return image_; }
  ISurface* Surface() const { return surface_.Get(); }

 private:
  Bitmap2D(ComPtr<ISurface> surface, QImage image) : surface_(std::move(surface)), image_(std::move(image)) {}
  ~Bitmap2D() override = default;

  ComPtr<ISurface> surface_;  // empty for an image of its own
  QImage image_;
};

}  // namespace Quillmarsh::DXTools
