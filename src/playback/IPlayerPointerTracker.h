#pragma once
// What the player needs of a pointer tracker: in full screen, attach it to the video view, follow the
// pointer there and ask whether the pointer rests on a view; on the scrubber, hold the pointer from a
// press to its release and read where it is along the track. The shell implements it; the player
// creates the full-screen one through its factory hook and is handed the scrubber's. UI thread only.

#include <functional>
#include <memory>

namespace Zell {
class DObject;
}

namespace Tavrel {

class IPlayerPointerTracker {
 public:
  virtual ~IPlayerPointerTracker() = default;

  // The callback runs on every pointer movement over the attached view.
  virtual void SetMovedCallback(std::function<void()> moved) = 0;
  virtual bool IsAttached() const = 0;
  virtual void AttachToView(std::shared_ptr<Zell::DObject> view) = 0;
  virtual void BeginMouseTracking() = 0;
  // Ends the tracking and lets the view go (the full-screen controls' auto-hide has ended).
  virtual void EndMouseTracking() {}
  virtual void Detach() {}
  // True when the pointer lies inside the view's bounds.
  virtual bool ViewContainsMouse(const std::shared_ptr<Zell::DObject>& view) const = 0;
  // The attached view receives the pointer's moves and release until the capture ends.
  virtual void BeginMouseCapture() = 0;
  virtual void EndMouseCapture() = 0;
  // The pointer's x plus dx (view units) as a fraction of the view's content width, clamped to 0..1.
  virtual double NormalizedLocationX(double dx) = 0;
};

}  // namespace Tavrel
