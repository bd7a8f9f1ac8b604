/*
 * Splits the work between the base class, which keeps the view, and the responder, which keeps the
 * widget, the capture and tracking flags and the current event. Attaching and detaching must
 * update both, or the location arithmetic would use another view than the one whose events arrive.
 */
#include "views/trackers/MouseTracker.h"

#include <QCursor>

#include "views/trackers/MouseResponder.h"
#include "views/view/DBaseView.h"

namespace Tavrel {

MouseTracker::MouseTracker() : responder_(std::make_unique<MouseResponder>()) {}

MouseTracker::~MouseTracker() = default;

void MouseTracker::AttachToView(std::shared_ptr<Zell::DBaseView> view) {
  MouseTrackerXp::AttachToView(view);
  responder_->SetTo(As<MouseTracker>(), view ? view->Element() : nullptr);
}

void MouseTracker::Detach() {
  // The filter comes off while the base still holds the view, whose widget may go with the last
  // reference.
  responder_->SetTo(As<MouseTracker>(), nullptr);
  MouseTrackerXp::Detach();
}

void MouseTracker::BeginMouseCapture() { responder_->SetMouseCapture(true); }
void MouseTracker::EndMouseCapture() { responder_->SetMouseCapture(false); }
bool MouseTracker::IsCapturing() { return responder_->IsCapturing(); }
void MouseTracker::BeginMouseTracking() { responder_->SetMouseTracking(true); }
void MouseTracker::EndMouseTracking() { responder_->SetMouseTracking(false); }
Zell::DPoint MouseTracker::MouseLocationInView() { return responder_->ViewLocation(); }

// The Qt side answers for the portable half: the cursor position needs the window system.
bool MouseTrackerXp::ViewContainsMouse(std::shared_ptr<Zell::DBaseView> view) {
  QWidget* element = view ? view->Element() : nullptr;
  if (!element) return false;
  // Global cursor position in the widget's own coordinates, so no mouse event is needed.
  const QPoint point = element->mapFromGlobal(QCursor::pos());
  const Zell::DSize size = view->frame_().size;
  return point.x() >= 0 && point.x() <= size.width && point.y() >= 0 && point.y() <= size.height;
}

}  // namespace Tavrel
