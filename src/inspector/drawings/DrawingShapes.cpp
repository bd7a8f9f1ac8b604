#include "inspector/drawings/DrawingShapes.h"

#include "views/view/DBaseView.h"

namespace Tavrel {

Zell::DDrawingShape UnitPolyline(std::initializer_list<QPointF> points, const Zell::DColor& stroke) {
  Zell::DDrawingShape shape;
  bool first = true;
  for (const QPointF& point : points) {
    if (first)
      shape.path.moveTo(point);
    else
      shape.path.lineTo(point);
    first = false;
  }
  // An outline that comes back to its start is closed, so that its last corner is joined as the
  // others are.
  if (points.size() > 2 && *points.begin() == *(points.end() - 1)) shape.path.closeSubpath();
  shape.path.setFillRule(Qt::WindingFill);
  shape.frame = QRectF(0, 0, 1, 1);
  shape.pen = QPen(Zell::DBaseView::ConvertToQColor(stroke), 1.0);
  shape.pen.setJoinStyle(Qt::MiterJoin);
  return shape;
}

Zell::DDrawingShape BottomLine(const Zell::DColor& stroke) { return UnitPolyline({{0, 1}, {1, 1}}, stroke); }

}  // namespace Tavrel
