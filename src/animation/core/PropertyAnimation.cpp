/*
 * Passes an animation's start, activation and end on to its layer, if it has one. Each call hands
 * over shared_from_this(), so a shared_ptr must already own the animation.
 */
#include "animation/core/PropertyAnimation.h"

#include "animation/layer/Layer.h"
#include "core/object/DAssert.h"

namespace DesktopAnimation {

void PropertyAnimation::Start(double time) {
  Animation::Start(time);
  Zell::DAssert(!keyPath_.empty());
  WithLayer([this](std::shared_ptr<Layer> layer) { layer->DispatchStart(shared_from_this()); });
}

void PropertyAnimation::DidStart() {
  Zell::DAssert(!keyPath_.empty());
  WithLayer([this](std::shared_ptr<Layer> layer) { layer->DispatchActivate(shared_from_this()); });
}

void PropertyAnimation::DidEnd() {
  Zell::DAssert(!keyPath_.empty());
  WithLayer([this](std::shared_ptr<Layer> layer) { layer->DispatchExpire(shared_from_this()); });
  // Outside WithLayer, so this cleanup happens without a layer too.
  ClearFrameCallback();
  LeaveCompletionGroup();
}

}  // namespace DesktopAnimation
