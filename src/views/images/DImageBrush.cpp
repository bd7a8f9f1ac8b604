/*
 * Carries either a vector drawing or a bitmap and paints it into a rectangle. The two factories
 * fill one of them each, and where both are asked about, the drawing is tested first.
 */
#include "views/images/DImageBrush.h"

#include <QPainter>
#include <QSvgRenderer>

#include "core/values/DRect.h"

namespace Zell {

DImageBrush DImageBrush::FromBitmap(const QImage& bitmap, Stretch stretch) {
  DImageBrush brush;
  brush.bitmap_ = bitmap;
  brush.stretch_ = stretch;
  return brush;
}

DImageBrush DImageBrush::FromDrawing(std::shared_ptr<QSvgRenderer> drawing) {
  DImageBrush brush;
  brush.drawing_ = std::move(drawing);
  return brush;
}

// A 200 by 100 bitmap kept in proportion in a 100 by 100 area lands as 100 by 50, 25 below the
// top.
QRectF DImageBrush::TargetRect(const QRectF& area) const {
  if (drawing_ || stretch_ == Stretch::kFill || bitmap_.isNull()) return area;
  const DRect fitted =
      DRect(area.x(), area.y(), area.width(), area.height()).AspectFit(DSize(bitmap_.width(), bitmap_.height()));
  return QRectF(fitted.origin.x, fitted.origin.y, fitted.size.width, fitted.size.height);
}

void DImageBrush::Paint(QPainter& painter, const QRectF& area) const {
  if (IsNull() || area.isEmpty()) return;
  if (drawing_) {
    drawing_->render(&painter, area);
    return;
  }
  // Saved and restored so that the smoothing hint does not carry over to the caller's later
  // painting.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(TargetRect(area), bitmap_);
  painter.restore();
}

}  // namespace Zell
