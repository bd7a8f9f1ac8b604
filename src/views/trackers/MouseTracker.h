#pragma once
// The Qt half of a mouse tracker: its responder filters the attached view's widget, grabs the mouse
// for capture and turns the widget's mouse tracking on for tracking. UI thread only.

#include <memory>

#include "views/trackers/MouseTrackerXp.h"

namespace Tavrel {

class MouseResponder;

class MouseTracker : public MouseTrackerXp {
 public:
  MouseTracker();
  ~MouseTracker() override;

  void AttachToView(std::shared_ptr<Zell::DBaseView> view) override;
  void Detach() override;
  void BeginMouseCapture() override;
  void EndMouseCapture() override;
  bool IsCapturing() override;
  void BeginMouseTracking() override;
  void EndMouseTracking() override;
  Zell::DPoint MouseLocationInView() override;

 private:
  std::unique_ptr<MouseResponder> responder_;
};

}  // namespace Tavrel
