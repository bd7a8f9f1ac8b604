#include "animation/hub/Bitmap2D.h"

namespace Quillmarsh::DXTools {

ComPtr<Bitmap2D> Bitmap2D::FromSurface(ISurface* surface) {
  if (!surface) return nullptr;
  QImage pixels = surface->Image();
  // One surface pixel per device-independent pixel: 96 dots per inch, which text sizes rely on.
  pixels.setDotsPerMeterX(kDotsPerMeter);
  pixels.setDotsPerMeterY(kDotsPerMeter);
  return ComPtr<Bitmap2D>::Adopt(new (std::nothrow) Bitmap2D(ComPtr<ISurface>(surface), std::move(pixels)));
}

ComPtr<Bitmap2D> Bitmap2D::FromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  return ComPtr<Bitmap2D>::Adopt(new (std::nothrow)
                                     Bitmap2D(nullptr, image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
}

}  // namespace Quillmarsh::DXTools
