#pragma once
// The player's pointer tracker on the view toolkit's mouse tracker: it follows the pointer over the
// view it is attached to (the video view in full screen) and captures it for the scrubber. UI thread
// only.

#include <functional>
#include <memory>

#include "playback/IPlayerPointerTracker.h"
#include "views/trackers/MouseTracker.h"

namespace Tavrel {

class PlayerPointerTracker : public IPlayerPointerTracker {
 public:
  PlayerPointerTracker();
  ~PlayerPointerTracker() override;

  void SetMovedCallback(std::function<void()> moved) override;
  bool IsAttached() const override;
  // A view that is not a toolkit view detaches the tracker.
  void AttachToView(std::shared_ptr<Zell::DObject> view) override;
  void BeginMouseTracking() override;
  bool ViewContainsMouse(const std::shared_ptr<Zell::DObject>& view) const override;
  void BeginMouseCapture() override;
  void EndMouseCapture() override;
  double NormalizedLocationX(double dx) override;

  std::shared_ptr<MouseTracker> Tracker() const { return tracker_; }

 private:
  std::shared_ptr<MouseTracker> tracker_;
  std::function<void()> moved_;
};

}  // namespace Tavrel
