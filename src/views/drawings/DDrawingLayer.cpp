#include "views/drawings/DDrawingLayer.h"

#include <QEvent>
#include <QPainter>
#include <QTransform>

namespace Zell {

DDrawingLayer::DDrawingLayer(QWidget* host) : QWidget(host) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(host->rect());
  host->installEventFilter(this);
  lower();
  show();
}

DDrawingLayer::~DDrawingLayer() = default;

void DDrawingLayer::AddShape(DDrawingShape shape) {
  shapes_.push_back(std::move(shape));
  update();
}

QPainterPath DDrawingLayer::StretchedPath(const DDrawingShape& shape) const {
  const QRectF bounds = shape.frame.isEmpty() ? shape.path.boundingRect() : shape.frame;
  const double inset = shape.pen.style() == Qt::NoPen ? 0.0 : shape.pen.widthF() / 2.0;
  const QRectF target = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  if (bounds.isEmpty() || target.isEmpty()) return QPainterPath();
  QTransform transform;
  transform.translate(target.x(), target.y());
  transform.scale(target.width() / bounds.width(), target.height() / bounds.height());
  transform.translate(-bounds.x(), -bounds.y());
  return transform.map(shape.path);
}

bool DDrawingLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
    } else if (event->type() == QEvent::ChildAdded) {
      lower();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DDrawingLayer::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const DDrawingShape& shape : shapes_) {
    painter.setPen(shape.pen);
    painter.setBrush(shape.brush);
    painter.drawPath(StretchedPath(shape));
  }
}

}  // namespace Zell
