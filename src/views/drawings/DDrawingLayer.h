#pragma once
// The layer a background drawing paints in: a child widget of the view's widget that always covers
// the whole view, follows every resize, lies below every other child and lets the mouse through to
// the view. It paints its shapes, each stretched to fill it. UI thread only.

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QWidget>

#include <vector>

namespace Zell {

// One shape: its frame (else the outline's bounds) is mapped onto the layer less half the pen width
// on each side (so the stroke stays inside), then the outline is filled with the brush and stroked
// with the pen. A frame lets an outline without area (a line along one edge) keep its place.
struct DDrawingShape {
  QPainterPath path;
  QRectF frame;
  QPen pen = QPen(Qt::NoPen);
  QBrush brush = QBrush(Qt::NoBrush);
};

class DDrawingLayer : public QWidget {
 public:
  explicit DDrawingLayer(QWidget* host);
  ~DDrawingLayer() override;

  void AddShape(DDrawingShape shape);
  const std::vector<DDrawingShape>& Shapes() const { return shapes_; }
  // Where the shape's outline lands for the layer's current size.
  QPainterPath StretchedPath(const DDrawingShape& shape) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<DDrawingShape> shapes_;
};

}  // namespace Zell
