#include "playback/window/MouseTrackerPointer.h"

#include "core/object/DCreate.h"
#include "views/trackers/MouseTrackerXp.h"
#include "views/view/DBaseView.h"

namespace Tavrel {

MouseTrackerPointer::MouseTrackerPointer(std::shared_ptr<MouseTrackerXp> tracker) : tracker_(std::move(tracker)) {}

MouseTrackerPointer::~MouseTrackerPointer() {
  if (!tracker_ || !observer_) return;
  tracker_->mouseMoved_.RemoveObserver(observer_);
  tracker_->mouseDragged_.RemoveObserver(observer_);
}

void MouseTrackerPointer::SetMovedCallback(std::function<void()> moved) {
  moved_ = std::move(moved);
  if (!tracker_ || observer_) return;
  observer_ = Zell::DCreate<Zell::DObject>();
  // The tracker lives as long as this object, which removes the observers when it goes. Moves and
  // drags both count: a capture reports its moves as drags.
  const auto forward = [this] {
    if (moved_) moved_();
  };
  tracker_->mouseMoved_.AddObserver(observer_, forward);
  tracker_->mouseDragged_.AddObserver(observer_, forward);
}

bool MouseTrackerPointer::IsAttached() const { return tracker_ && tracker_->View() != nullptr; }

void MouseTrackerPointer::AttachToView(std::shared_ptr<Zell::DObject> view) {
  if (!tracker_) return;
  if (auto shown = std::dynamic_pointer_cast<Zell::DBaseView>(view))
    tracker_->AttachToView(std::move(shown));
  else
    tracker_->Detach();
}

void MouseTrackerPointer::BeginMouseTracking() {
  if (tracker_) tracker_->BeginMouseTracking();
}

void MouseTrackerPointer::EndMouseTracking() {
  if (tracker_) tracker_->EndMouseTracking();
}

void MouseTrackerPointer::Detach() {
  if (tracker_) tracker_->Detach();
}

bool MouseTrackerPointer::ViewContainsMouse(const std::shared_ptr<Zell::DObject>& view) const {
  auto shown = std::dynamic_pointer_cast<Zell::DBaseView>(view);
  return shown && MouseTrackerXp::ViewContainsMouse(shown);
}

void MouseTrackerPointer::BeginMouseCapture() {
  if (tracker_) tracker_->BeginMouseCapture();
}

void MouseTrackerPointer::EndMouseCapture() {
  if (tracker_) tracker_->EndMouseCapture();
}

double MouseTrackerPointer::NormalizedLocationX(double dx) {
  return tracker_ ? tracker_->NormalizedLocationInView(dx, 0.0).x : 0.0;
}

}  // namespace Tavrel
