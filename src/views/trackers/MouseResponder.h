#pragma once
// Hands the mouse events of one view's widget to its mouse tracker: an event filter that never
// consumes an event. Capture is the widget's mouse grab, tracking the widget's mouse tracking. The
// event being delivered is remembered for the tracker's location query. The tracker is held weakly.
// UI thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/values/DPoint.h"
#include "views/view/DManagedWPtr.h"

class QMouseEvent;
class QWidget;

namespace Tavrel {

class MouseTracker;

class MouseResponder : public QObject {
 public:
  MouseResponder();
  ~MouseResponder() override;

  // Leaves the widget remembered before and filters the new one's mouse events (none for null).
  // Capture and tracking end, without releasing a grab that may be in force.
  void SetTo(std::shared_ptr<MouseTracker> tracker, QWidget* element);
  // The delivered event's position in the widget; (0, 0) outside a delivery or without a widget.
  Zell::DPoint ViewLocation() const;
  void SetMouseCapture(bool on);
  void SetMouseTracking(bool on);
  bool IsCapturing() const { return capturing_; }
  bool IsTracking() const { return tracking_; }
  QWidget* Element() const { return element_.data(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool capturing_ = false;
  bool tracking_ = false;
  // The widget's own mouse tracking before the tracker turned it on.
  bool elementTracked_ = false;
  Zell::DManagedWPtr<MouseTracker> owner_;
  QPointer<QWidget> element_;
  QMouseEvent* mouseEvent_ = nullptr;
};

}  // namespace Tavrel
