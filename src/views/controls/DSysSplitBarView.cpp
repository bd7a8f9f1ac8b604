#include "views/controls/DSysSplitBarView.h"

#include <QMouseEvent>
#include <QPainter>

#include "views/controls/DSplitBarView.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DSysSplitBarView::DSysSplitBarView() { setCursor(Qt::SizeVerCursor); }

DSysSplitBarView::~DSysSplitBarView() = default;

void DSysSplitBarView::SetBackground(const DImageBrush& brush) {
  background_ = brush;
  update();
}

void DSysSplitBarView::mousePressEvent(QMouseEvent* event) {
  // Any button starts a drag.
  dragging_ = true;
  QWidget::mousePressEvent(event);
}

void DSysSplitBarView::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

void DSysSplitBarView::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && parentWidget()) {
    DViewQtEventProxy::EventScope scope(this);
    if (auto owner = owner_.Lock()) {
      const QPointF point = mapToParent(event->position());
      owner->SetDesiredSplitBarPoint(DPoint(point.x(), point.y()));
    }
  }
  // Not taken: the move goes on to the widgets below.
  QWidget::mouseMoveEvent(event);
}

void DSysSplitBarView::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (background_.IsNull()) return;
  QPainter painter(this);
  background_.Paint(painter, rect());
}

}  // namespace Zell
