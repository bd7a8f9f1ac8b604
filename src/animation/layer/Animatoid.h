#pragma once
// The value holder of one animatable layer property of type T. It keeps the model value (the value
// last set, which the getters return) and the presentation value (the one drawn), and the typed
// animations active on it. While one runs it writes the presentation value every frame; when the
// last one ends the presentation value lands on the model value. Write the values only through
// Layer::SetAnimatableValue. UI thread only.

#include <list>
#include <memory>
#include <string>

#include "animation/core/TypedAnimation.h"
#include "animation/layer/AnimatoidBase.h"
#include "core/object/DAssert.h"

namespace DesktopAnimation {

template <typename T>
struct Animatoid : AnimatoidBase {
  Animatoid(Layer* owner_, std::string key_, T initial)
      : AnimatoidBase(owner_, std::move(key_)), value(initial), presentationValue(std::move(initial)) {}
  Animatoid(const Animatoid&) = delete;
  Animatoid& operator=(const Animatoid&) = delete;

  // Installs the per-frame callback and lists the animation; an animation of another value type is
  // ignored.
  void ActivateAnimation(std::shared_ptr<Animation> animation) override {
    auto typed = std::dynamic_pointer_cast<TypedAnimation<T>>(animation);
    if (!typed) {
      Zell::DBreak();
      return;
    }
    // The animation may outlive the layer this holder belongs to (an active animation keeps running
    // in its view): the callback touches the holder only while the animation's layer is alive. It
    // refers to the animation weakly, as the animation owns the callback.
    std::weak_ptr<TypedAnimation<T>> weak = typed;
    typed->SetFrameCallback([this, weak](double time) {
      const auto running = weak.lock();
      if (!running) return;
      const auto layer = running->LockLayer();
      if (!layer) return;
      ApplyFrame(*running, time);
    });
    animations.push_back(std::move(typed));
  }

  // Unlists the animation; after the last one the presentation value returns to the model value.
  void ExpireAnimation(std::shared_ptr<Animation> animation) override {
    auto typed = std::dynamic_pointer_cast<TypedAnimation<T>>(animation);
    if (!typed) {
      Zell::DBreak();
      return;
    }
    animations.remove(typed);
    if (!animations.empty()) return;
    if (presentationValue != value) {
      presentationValue = value;
      MarkOwner();
    } else if (redrawEveryFrame) {
      MarkOwner();
    }
  }

  // The values the longest active animation moves between and its progress at time; with none
  // active, the presentation value twice and 0.0.
  double TransitionAtTime(double time, T& from, T& to) const {
    if (animations.empty()) {
      from = presentationValue;
      to = presentationValue;
      return 0.0;
    }
    return animations.front()->TransitionAtTime(time, from, to);
  }

  T value;                                                   // the model value
  T presentationValue;                                       // the value drawn
  std::list<std::shared_ptr<TypedAnimation<T>>> animations;  // active ones, in activation order
  // Marks the layer on every frame and expiry even when the value stays: for values whose drawing
  // cross-fades by the progress.
  bool redrawEveryFrame = false;

 private:
  void ApplyFrame(const TypedAnimation<T>& animation, double time) {
    Zell::DAssert(animation.IsActive());
    T shown = animation.ValueAtTime(time);
    if (shown != presentationValue) {
      presentationValue = std::move(shown);
      MarkOwner();
    } else if (redrawEveryFrame) {
      MarkOwner();
    }
  }
};

}  // namespace DesktopAnimation
