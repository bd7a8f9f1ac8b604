#pragma once
// The animation of a property from one value to another along the timing curve: the only typed
// animation. The implicit-animation setter of the layer makes one from the value on screen to the
// value set. UI thread only.

#include <memory>
#include <string>

#include "animation/core/Interpolate.h"
#include "animation/core/TypedAnimation.h"

namespace DesktopAnimation {

template <typename T>
class BasicAnimation : public TypedAnimation<T> {
 public:
  // A new animation owned by a std::shared_ptr, with its key path set.
  static std::shared_ptr<BasicAnimation> Create(const std::string& key) {
    auto animation = std::make_shared<BasicAnimation>();
    animation->SetKeyPath(key);
    return animation;
  }

  ~BasicAnimation() override = default;

  void SetFromValue(T value) { fromValue_ = std::move(value); }
  void SetToValue(T value) { toValue_ = std::move(value); }
  const T& FromValue() const { return fromValue_; }
  const T& ToValue() const { return toValue_; }

  // from until the progress leaves 0, to from the end on, interpolated in between.
  T ValueAtTime(double time) const override {
    const double progress = this->ProgressAtTime(time);
    if (progress <= 0.0) return fromValue_;
    if (progress >= 1.0) return toValue_;
    return Interpolate(fromValue_, toValue_, progress);
  }

  double TransitionAtTime(double time, T& from, T& to) const override {
    from = fromValue_;
    to = toValue_;
    return this->ProgressAtTime(time);
  }

 private:
  T fromValue_{};
  T toValue_{};
};

}  // namespace DesktopAnimation
