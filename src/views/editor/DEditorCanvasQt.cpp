#include "views/editor/DEditorCanvasQt.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "views/layout/DGuideLine.h"
#include "views/view/DBaseView.h"
#include "views/window/DWindow.h"

namespace Zell {
namespace {

const QColor kGuideFill(0, 0, 255, 13);
const QColor kGuideOutline(0, 0, 255, 85);
const QColor kTargetOutline(255, 0, 0, 255);
constexpr double kOutlineWidth = 0.5;

}  // namespace

DEditorCanvasQt::DEditorCanvasQt(std::shared_ptr<DWindow> owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // Qt has no preview of a window's presses: the application's filter sees them before the widgets.
  qApp->installEventFilter(this);
}

DEditorCanvasQt::~DEditorCanvasQt() = default;

std::vector<DEditorCanvasQt::GuideMark> DEditorCanvasQt::GuideMarks(DWindowXp& window, double width, double height) {
  std::vector<GuideMark> marks;
  std::vector<std::shared_ptr<DGuideLine>> guides;
  window.GetGuideLines(guides);
  for (const auto& guide : guides) {
    std::vector<std::shared_ptr<DBaseView>> views;
    window.FindViewsByProperty(views, DBaseViewXp::kGuideLine, guide->name_());
    const bool shown =
        std::any_of(views.begin(), views.end(), [](const auto& view) { return view->IsHierachyVisible(); });
    if (!shown) continue;
    double w = guide->width_() > 0.0 ? guide->width_() : 1.0;
    double x = guide->alignment_() == "Left" ? guide->position : width - guide->position - guide->width_();
    // Half a unit in, so that a 0.5 outline falls on whole pixels.
    x += 0.5;
    w -= 1.0;
    marks.push_back({DRect(x, 0.0, w > 1.0 ? w : 0.0, height), w > 1.0});
  }
  return marks;
}

void DEditorCanvasQt::paintEvent(QPaintEvent*) {
  auto owner = owner_.lock();
  if (!owner) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const auto& mark : GuideMarks(*owner, width(), height())) {
    const DRect& r = mark.rect;
    painter.setPen(QPen(kGuideOutline, kOutlineWidth));
    if (mark.band) {
      painter.setBrush(kGuideFill);
      painter.drawRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
    } else {
      painter.drawLine(QPointF(r.origin.x, 0.0), QPointF(r.origin.x, r.size.height));
    }
  }
  DRect target;
  if (owner->GetRectForEditorOverlayView(target)) {
    painter.setPen(QPen(kTargetOutline, kOutlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(target.origin.x, target.origin.y, target.size.width, target.size.height));
  }
}

bool DEditorCanvasQt::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  auto owner = owner_.lock();
  if (!widget || !owner || !parentWidget() || widget->window() != window()) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  // A press nobody takes travels up to the parents as a copy: only its first delivery counts.
  if (mouse->timestamp() == lastPress_.timestamp && mouse->globalPosition() == lastPress_.position) return false;
  lastPress_ = {mouse->timestamp(), mouse->globalPosition()};
  const QPointF local = mapFromGlobal(mouse->globalPosition());
  owner->EditorMouseDown(DPoint(local.x(), local.y()), mouse->modifiers().testFlag(Qt::ShiftModifier));
  return false;
}

}  // namespace Zell
