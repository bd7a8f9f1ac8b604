/*
 * Checks the owner and key when a holder is made and passes redraw requests to the owning layer;
 * starting an animation does nothing by default.
 */
#include "animation/layer/AnimatoidBase.h"

#include "animation/layer/Layer.h"
#include "core/object/DAssert.h"

namespace DesktopAnimation {

AnimatoidBase::AnimatoidBase(Layer* owner_, std::string key_) : key(std::move(key_)), owner(owner_) {
  Zell::DAssert(owner != nullptr);
  Zell::DAssert(!key.empty());
}

void AnimatoidBase::ScheduleAnimation(std::shared_ptr<Animation> /*animation*/) {}

void AnimatoidBase::MarkOwner() const { owner->SetNeedsDisplay(); }

}  // namespace DesktopAnimation
