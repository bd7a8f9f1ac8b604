#pragma once
// What an image paints an area with: its vector drawing (an SVG document, rendered by QSvgRenderer;
// markup is data only, nothing in it runs) stretched to fill the area, or its bitmap, filling the
// area or kept in proportion and centred. A value: copies share the drawing and the bitmap. A null
// brush paints nothing. UI thread only.

#include <QImage>
#include <QRectF>

#include <memory>

class QPainter;
class QSvgRenderer;

namespace Zell {

class DImageBrush {
 public:
  enum class Stretch { kFill, kUniform };

  DImageBrush() = default;
  static DImageBrush FromBitmap(const QImage& bitmap, Stretch stretch);
  static DImageBrush FromDrawing(std::shared_ptr<QSvgRenderer> drawing);

  bool IsNull() const { return !drawing_ && bitmap_.isNull(); }
  bool IsDrawing() const { return drawing_ != nullptr; }
  Stretch GetStretch() const { return stretch_; }
  const QImage& Bitmap() const { return bitmap_; }

  // Where the picture lands in the area: the whole area, or for a kUniform bitmap the largest
  // rectangle of the bitmap's proportions centred in it.
  QRectF TargetRect(const QRectF& area) const;
  // Paints into the area with the painter's own opacity and transform.
  void Paint(QPainter& painter, const QRectF& area) const;

 private:
  std::shared_ptr<QSvgRenderer> drawing_;
  QImage bitmap_;
  Stretch stretch_ = Stretch::kFill;
};

}  // namespace Zell
