#pragma once
// The type-free part of the value holder of one animatable layer property: its key and its layer.
// The layer routes its property animations here by the animation's key path. Holders are plain
// members of their layer and die with it. UI thread only.

#include <memory>
#include <string>

namespace DesktopAnimation {

class Animation;
class Layer;

struct AnimatoidBase {
  // owner is the layer holding this member; key is never empty.
  AnimatoidBase(Layer* owner_, std::string key_);

  // When a property animation for the key is started: no effect.
  virtual void ScheduleAnimation(std::shared_ptr<Animation> animation);
  // When it becomes active.
  virtual void ActivateAnimation(std::shared_ptr<Animation> animation) = 0;
  // When it ends or is stopped (an animation that ends normally is expired again when stopped).
  virtual void ExpireAnimation(std::shared_ptr<Animation> animation) = 0;

  std::string key;
  Layer* owner;  // not owning: the holder is a member of it

 protected:
  // Marks the owner for redrawing.
  void MarkOwner() const;

  ~AnimatoidBase() = default;  // never deleted through this base
};

}  // namespace DesktopAnimation
