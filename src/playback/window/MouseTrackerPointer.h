#pragma once
// The player's pointer over a view's mouse tracker: what the scrubber (and the full-screen controls)
// ask of a pointer, answered by the tracker attached to the view. UI thread only.

#include <functional>
#include <memory>

#include "playback/IPlayerPointerTracker.h"

namespace Tavrel {

class MouseTrackerXp;

class MouseTrackerPointer : public IPlayerPointerTracker {
 public:
  explicit MouseTrackerPointer(std::shared_ptr<MouseTrackerXp> tracker);
  ~MouseTrackerPointer() override;

  void SetMovedCallback(std::function<void()> moved) override;
  bool IsAttached() const override;
  // A view that is not a view of the toolkit detaches the tracker.
  void AttachToView(std::shared_ptr<Zell::DObject> view) override;
  void BeginMouseTracking() override;
  void EndMouseTracking() override;
  void Detach() override;
  bool ViewContainsMouse(const std::shared_ptr<Zell::DObject>& view) const override;
  void BeginMouseCapture() override;
  void EndMouseCapture() override;
  double NormalizedLocationX(double dx) override;

  const std::shared_ptr<MouseTrackerXp>& Tracker() const { return tracker_; }

 private:
  std::shared_ptr<MouseTrackerXp> tracker_;
  // Observes the tracker's "MouseMoved" on behalf of the callback.
  std::shared_ptr<Zell::DObject> observer_;
  std::function<void()> moved_;
};

}  // namespace Tavrel
