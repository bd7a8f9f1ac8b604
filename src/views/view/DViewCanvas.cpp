#include "views/view/DViewCanvas.h"

#include <QPainter>

namespace Zell {

DViewCanvas::DViewCanvas() = default;

DViewCanvas::~DViewCanvas() = default;

void DViewCanvas::SetBackground(const DImageBrush& brush) {
  background_ = brush;
  update();
}

void DViewCanvas::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (background_.IsNull()) return;
  QPainter painter(this);
  background_.Paint(painter, rect());
}

}  // namespace Zell
