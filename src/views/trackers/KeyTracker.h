#pragma once
// The Qt half of a key tracker: attaches it to the widget of a window or of a view through its key
// responder. Attaching again moves the responder; the machines stay. UI thread only.

#include <memory>

#include "views/trackers/KeyTrackerXp.h"

namespace Tavrel {

class KeyResponder;

class KeyTracker : public KeyTrackerXp {
 public:
  KeyTracker();
  ~KeyTracker() override;

  void AttachToView(std::shared_ptr<Zell::DBaseView> view) override;
  void AttachToWindow(std::shared_ptr<Zell::DWindow> window) override;

  KeyResponder& Responder() const { return *responder_; }

 private:
  std::unique_ptr<KeyResponder> responder_;
};

}  // namespace Tavrel
