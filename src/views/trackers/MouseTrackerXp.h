#pragma once
// The portable half of a mouse tracker: the actions that report the mouse over one view, the active
// area's insets and the arithmetic over the mouse location. A press over the view is always
// reported; moves are reported while the client captures or tracks the mouse, the release while it
// captures. The location is known only while an action is delivered. The Qt half gives the capture,
// tracking and location their bodies. UI thread only.

#include <memory>

#include "core/object/DAction.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DPoint.h"
#include "core/values/DRect.h"
#include "core/values/DThickness.h"

namespace Zell {
class DBaseView;
}

namespace Tavrel {

class MouseTrackerXp : public Zell::DObject {
 public:
  static constexpr const char* kMouseDown = "MouseDown";
  static constexpr const char* kMouseDragged = "MouseDragged";
  static constexpr const char* kMouseUp = "MouseUp";
  static constexpr const char* kMouseMoved = "MouseMoved";
  static constexpr const char* kTrackPadding = "TrackPadding";

  // The tracker holds the view strongly.
  virtual void AttachToView(std::shared_ptr<Zell::DBaseView> view) { view_ = std::move(view); }
  virtual void Detach() { view_.reset(); }
  virtual void BeginMouseCapture() {}
  virtual void EndMouseCapture() {}
  virtual bool IsCapturing() { return false; }
  virtual void BeginMouseTracking() {}
  virtual void EndMouseTracking() {}
  // In the view's units; (0, 0) outside an action's delivery.
  virtual Zell::DPoint MouseLocationInView() { return Zell::DPoint(); }

  // The location moved by (dx, dy) as fractions of the padded content, each clamped to 0..1; a
  // component whose usable extent is not positive stays 0, as does everything without a view.
  Zell::DPoint NormalizedLocationInView(double dx, double dy);
  // The view's "Frame" size at the origin, inset by "TrackPadding"; empty without a view.
  Zell::DRect ContentRect() const;
  // Whether the cursor is over the view now (edges included); any time, not only during an action.
  static bool ViewContainsMouse(std::shared_ptr<Zell::DBaseView> view);

  std::shared_ptr<Zell::DBaseView> View() const { return view_; }

  Zell::DAction mouseDown_{this, kMouseDown};
  Zell::DAction mouseDragged_{this, kMouseDragged};
  Zell::DAction mouseUp_{this, kMouseUp};
  Zell::DAction mouseMoved_{this, kMouseMoved};
  Zell::DPropertyT<Zell::DThickness> trackPadding_{this, kTrackPadding};

 private:
  std::shared_ptr<Zell::DBaseView> view_;
};

}  // namespace Tavrel
