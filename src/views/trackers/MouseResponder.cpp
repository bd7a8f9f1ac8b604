/*
 * Filters one widget's mouse events and turns them into the tracker's actions. The capture and
 * tracking flags decide which moves and releases pass; a press needs neither. While the observers
 * run, the current event is kept so that ViewLocation can answer from it, and it is forgotten
 * afterwards.
 */
#include "views/trackers/MouseResponder.h"

#include <QMouseEvent>
#include <QWidget>

#include "views/trackers/MouseTracker.h"

namespace Tavrel {

MouseResponder::MouseResponder() = default;

MouseResponder::~MouseResponder() {
  if (element_) element_->removeEventFilter(this);
}

void MouseResponder::SetTo(std::shared_ptr<MouseTracker> tracker, QWidget* element) {
  owner_.SetTo(std::move(tracker));
  if (element_) {
    element_->removeEventFilter(this);
    // Gives the old widget back the mouse tracking it had before; this must happen before element_
    // and tracking_ are overwritten.
    if (tracking_) element_->setMouseTracking(elementTracked_);
  }
  element_ = element;
  if (element_) element_->installEventFilter(this);
  capturing_ = false;
  tracking_ = false;
}

Zell::DPoint MouseResponder::ViewLocation() const {
  if (!mouseEvent_ || !element_) return Zell::DPoint();
  const QPointF position = mouseEvent_->position();
  return Zell::DPoint(position.x(), position.y());
}

void MouseResponder::SetMouseCapture(bool on) {
  capturing_ = on;
  if (!element_) return;
  if (on)
    element_->grabMouse();
  else if (QWidget::mouseGrabber() == element_.data())
    element_->releaseMouse();
}

void MouseResponder::SetMouseTracking(bool on) {
  if (element_ && on != tracking_) {
    // Saved only on the change from off to on, so a second call cannot record the tracker's own
    // setting as the widget's. A widget that tracked before keeps tracking after the tracker's
    // ends.
    if (on) elementTracked_ = element_->hasMouseTracking();
    element_->setMouseTracking(on || elementTracked_);
  }
  tracking_ = on;
}

bool MouseResponder::eventFilter(QObject* watched, QEvent* event) {
  if (watched != element_.data()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    // Qt gives the second press of a double click as a double-click event: a press all the same.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: break;
    case QEvent::MouseMove:
      if (!capturing_ && !tracking_) return false;
      break;
    case QEvent::MouseButtonRelease:
      if (!capturing_) return false;
      break;
    default: return QObject::eventFilter(watched, event);
  }
  // The strong reference keeps the tracker alive while its observers run, even if one drops the
  // last outside reference.
  auto owner = owner_.Lock();
  if (!owner) return false;
  // The cast holds because the first switch lets through only types that Qt delivers as
  // QMouseEvent.
  mouseEvent_ = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: owner->mouseDown_.NotifyObservers(); break;
    case QEvent::MouseButtonRelease: owner->mouseUp_.NotifyObservers(); break;
    default:
      // Read the flags after each notification: an observer may end capture or tracking.
      if (capturing_) owner->mouseDragged_.NotifyObservers();
      if (tracking_) owner->mouseMoved_.NotifyObservers();
      break;
  }
  mouseEvent_ = nullptr;
  return false;
}

}  // namespace Tavrel
