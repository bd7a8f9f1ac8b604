/*
 * Forwards pointer moves and drags from an owned MouseTracker to a single callback, and passes
 * attaching, tracking and capture through to that tracker. The callback is looked up at each
 * event, so it can be set or replaced at any time, and events without one are dropped.
 */
#include "playback/PlayerPointerTracker.h"

#include <utility>

#include "core/object/DCreate.h"
#include "views/view/DBaseView.h"

namespace Tavrel {

PlayerPointerTracker::PlayerPointerTracker() : tracker_(Zell::DCreate<MouseTracker>()) {
  // Moves and drags both count: a capture reports its moves as drags.
  const auto forward = [this] {
    if (moved_) moved_();
  };
  tracker_->mouseMoved_.AddObserver(tracker_, forward);
  tracker_->mouseDragged_.AddObserver(tracker_, forward);
}

// The observers capture this, so they are removed first, under the key they were added with;
// ending tracking and detaching then cannot call back into a dying object.
PlayerPointerTracker::~PlayerPointerTracker() {
  tracker_->mouseMoved_.RemoveObserver(tracker_);
  tracker_->mouseDragged_.RemoveObserver(tracker_);
  tracker_->EndMouseTracking();
  tracker_->Detach();
}

void PlayerPointerTracker::SetMovedCallback(std::function<void()> moved) { moved_ = std::move(moved); }

bool PlayerPointerTracker::IsAttached() const { return tracker_->View() != nullptr; }

void PlayerPointerTracker::AttachToView(std::shared_ptr<Zell::DObject> view) {
  auto toolkitView = std::dynamic_pointer_cast<Zell::DBaseView>(view);
  if (toolkitView) {
    tracker_->AttachToView(std::move(toolkitView));
  } else {
    // A null view, or one that is not a DBaseView, detaches the tracker.
    tracker_->Detach();
  }
}

void PlayerPointerTracker::BeginMouseTracking() { tracker_->BeginMouseTracking(); }

bool PlayerPointerTracker::ViewContainsMouse(const std::shared_ptr<Zell::DObject>& view) const {
  auto toolkitView = std::dynamic_pointer_cast<Zell::DBaseView>(view);
  return toolkitView && MouseTrackerXp::ViewContainsMouse(toolkitView);
}

void PlayerPointerTracker::BeginMouseCapture() { tracker_->BeginMouseCapture(); }

void PlayerPointerTracker::EndMouseCapture() { tracker_->EndMouseCapture(); }

double PlayerPointerTracker::NormalizedLocationX(double dx) { return tracker_->NormalizedLocationInView(dx, 0.0).x; }

}  // namespace Tavrel
