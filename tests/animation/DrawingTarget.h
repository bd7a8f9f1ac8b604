#pragma once
// A layer tree drawn as the animation view draws it, into an image of its own at 96 dots per inch
// (begin, target, identity, clear to transparent, Layer::Draw, end), and the application whose
// resource folders and Qt application the drawing tests need.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "animation/hub/Bitmap2D.h"
#include "animation/hub/DeviceContext2D.h"
#include "animation/layer/Layer.h"
#include "app/application/DApp.h"

namespace tavrel::test {

// Makes the application (and with it the Qt application) on first use.
inline void EnsureApplication() { Zell::DAppRes(); }

class DrawingTarget {
 public:
  explicit DrawingTarget(int width = 200, int height = 100) {
    QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    pixels.setDotsPerMeterX(Quillmarsh::DXTools::Bitmap2D::kDotsPerMeter);
    pixels.setDotsPerMeterY(Quillmarsh::DXTools::Bitmap2D::kDotsPerMeter);
    context_->CreateBitmapFromImage(pixels, bitmap_);
  }

  void Draw(DesktopAnimation::Layer& root, double time = 0.0) {
    context_->BeginDraw();
    context_->SetTarget(bitmap_.Get());
    context_->SetTransform(QTransform());
    context_->Clear(Qt::transparent);
    root.Draw(context_.Get(), time);
    context_->EndDraw();
  }

  Quillmarsh::DXTools::DeviceContext2D* Context() { return context_.Get(); }
  const QImage& Image() const { return bitmap_->Image(); }
  // Premultiplied components at a pixel.
  QRgb At(int x, int y) const { return reinterpret_cast<const QRgb*>(Image().constScanLine(y))[x]; }
  int Alpha(int x, int y) const { return qAlpha(At(x, y)); }
  // Pixels with any alpha in the rectangle.
  int InkedIn(const QRect& area) const {
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) inked += Alpha(x, y) > 0;
    return inked;
  }
  bool Blank() const { return InkedIn(Image().rect()) == 0; }

 private:
  ComPtr<Quillmarsh::DXTools::DeviceContext2D> context_ = Quillmarsh::DXTools::DeviceContext2D::Create();
  ComPtr<Quillmarsh::DXTools::Bitmap2D> bitmap_;
};

}  // namespace tavrel::test
