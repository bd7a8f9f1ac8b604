#pragma once
// An animation of the layer property named by its key path. It tells the layer's value holder for
// that key when it is started, becomes active and ends; without a layer or a holder it still runs.
// UI thread only.

#include <string>

#include "animation/core/Animation.h"

namespace DesktopAnimation {

class PropertyAnimation : public Animation {
 public:
  PropertyAnimation() = default;
  ~PropertyAnimation() override = default;

  void Start(double time) override;
  void DidStart() override;
  // Lets the value holder drop this animation, clears the per-frame callback and leaves the
  // completion group (once).
  void DidEnd() override;
  virtual void SetKeyPath(const std::string& key) { keyPath_ = key; }

  const std::string& KeyPath() const { return keyPath_; }

 private:
  std::string keyPath_;
};

}  // namespace DesktopAnimation
