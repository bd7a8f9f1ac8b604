#pragma once
// A pointer tracker the test moves by hand: attachment, tracking and capture are recorded, the
// pointer's position along the view is a fraction the test sets, and the offset it is read with is
// kept.

#include <algorithm>
#include <functional>
#include <memory>

#include "playback/IPlayerPointerTracker.h"

namespace tavrel::test {

class FakePointerTracker : public Tavrel::IPlayerPointerTracker {
 public:
  void SetMovedCallback(std::function<void()> callback) override { moved = std::move(callback); }
  bool IsAttached() const override { return view != nullptr; }
  void AttachToView(std::shared_ptr<Zell::DObject> v) override { view = std::move(v); }
  void BeginMouseTracking() override { tracking = true; }
  bool ViewContainsMouse(const std::shared_ptr<Zell::DObject>&) const override { return onControls; }
  void BeginMouseCapture() override { capturing = true; }
  void EndMouseCapture() override { capturing = false; }
  // A view `width` units wide: the offset moves the pointer by that many units.
  double NormalizedLocationX(double dx) override {
    lastOffset = dx;
    return std::clamp(fraction + dx / width, 0.0, 1.0);
  }

  std::function<void()> moved;
  std::shared_ptr<Zell::DObject> view;
  bool tracking = false;
  bool onControls = false;
  bool capturing = false;
  double fraction = 0.0;
  double width = 100.0;
  double lastOffset = 0.0;
};

}  // namespace tavrel::test
