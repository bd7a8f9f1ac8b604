#pragma once
// The running animations of one animation view, in the order they were started. The view owns it and
// gives it to its root layer; a layer's animations start in the context of its tree. UI thread only.

#include <list>
#include <memory>

#include "animation/core/Animation.h"

namespace DesktopAnimation {

class AnimationContext {
 public:
  std::list<std::shared_ptr<Animation>> animations;
};

}  // namespace DesktopAnimation
