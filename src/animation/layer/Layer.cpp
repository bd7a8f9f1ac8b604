/*
 * Joins a layer's properties, its animations and its place in the layer tree. Property setters go
 * through SetAnimatableValue with the matching value holder, and the constructor registers those
 * holders so that an animation can find one by key path. AddAnimation stores an animation and
 * attaches it to the layer; the Dispatch methods pass its start, activation and expiry to the
 * holder, which asks for a redraw through SetNeedsDisplay. Redraw marks climb towards the root,
 * while the absolute frame and the animation context are found by asking the superlayer.
 */
#include "animation/layer/Layer.h"

#include "animation/core/AnimationContext.h"
#include "animation/core/PropertyAnimation.h"
#include "core/object/DAssert.h"

namespace DesktopAnimation {

Layer::Layer() {
  // Registration is what lets ForAnimatoid reach a holder, so a new animatable property belongs in
  // this list too.
  for (AnimatoidBase* holder : std::initializer_list<AnimatoidBase*>{
           &opacity, &hidden, &position, &bounds, &anchorPoint, &backgroundColor, &borderColor, &borderWidth,
           &cornerRadius, &contents, &contentsCenter, &contentsRect, &affineTransform, &shadowColor, &shadowOffset}) {
    RegisterAnimatoid(*holder);
  }
  // The contents cross-fade by the progress, which changes while the presentation value stays.
  contents.redrawEveryFrame = true;
}

Layer::~Layer() = default;

void Layer::SetBounds(const Zell::DRect& value) { SetAnimatableValue(bounds, value); }
void Layer::SetPosition(const Zell::DPoint& value) { SetAnimatableValue(position, value); }
void Layer::SetContentsCenter(const Zell::DRect& value) { SetAnimatableValue(contentsCenter, value); }

void Layer::SetContents(std::shared_ptr<Zell::DImage> image) {
  // The base gets the image first, because the move below empties the parameter.
  LayerXp::SetContents(image);
  SetAnimatableValue(contents, std::move(image));
}

void Layer::SetNeedsDisplay() {
  // A marked layer ends the climb, which relies on the layers above it being marked already. Code
  // that clears the flag has to keep that true.
  if (needsDisplay) return;
  needsDisplay = true;
  if (const auto above = superlayer.lock()) above->SetNeedsDisplay();
}

void Layer::SetOpacity(float value) { SetAnimatableValue(opacity, value); }
// The stored number runs opposite to the name: hiding stores 0 and showing stores 1.
void Layer::SetHidden(bool hide) { SetAnimatableValue(hidden, hide ? 0.0f : 1.0f); }
void Layer::SetAnchorPoint(const Zell::DPoint& value) { SetAnimatableValue(anchorPoint, value); }
void Layer::SetBackgroundColor(const Zell::DColor& value) { SetAnimatableValue(backgroundColor, value); }
void Layer::SetBorderColor(const Zell::DColor& value) { SetAnimatableValue(borderColor, value); }
void Layer::SetBorderWidth(float value) { SetAnimatableValue(borderWidth, value); }
void Layer::SetCornerRadius(float value) { SetAnimatableValue(cornerRadius, value); }
void Layer::SetContentsRect(const Zell::DRect& value) { SetAnimatableValue(contentsRect, value); }
void Layer::SetAffineTransform(const AnimTransform& value) { SetAnimatableValue(affineTransform, value); }
void Layer::SetShadowColor(const Zell::DColor& value) { SetAnimatableValue(shadowColor, value); }
void Layer::SetShadowOffset(const Zell::DSize& value) { SetAnimatableValue(shadowOffset, value); }

void Layer::SetContentsGravity(::DesktopAnimation::ContentsGravity value) {
  // Gravity has no value holder, so a change applies at once and marks the layer directly.
  if (value == contentsGravity) return;
  contentsGravity = value;
  SetNeedsDisplay();
}

Zell::DRect Layer::AbsoluteFrame() const {
  Zell::DPoint origin;
  if (const auto above = superlayer.lock()) origin = above->AbsoluteFrame().origin;
  const Zell::DSize size = bounds.value.size;
  const Zell::DPoint at = position.value;
  const Zell::DPoint anchor = anchorPoint.value;
  return Zell::DRect(origin.x + at.x - size.width * anchor.x, origin.y + at.y - size.height * anchor.y, size.width,
                     size.height);
}

void Layer::AddAnimation(std::shared_ptr<Animation> animation, const std::string& key) {
  if (!Zell::DAssertReturn(animation != nullptr)) return;
  if (key.empty()) {
    // The counter gives each unnamed animation a key of its own, so they do not replace one
    // another. The generated key is never empty, which ends the recursion after one step.
    AddAnimation(std::move(animation), kGeneratedKeyPrefix + std::to_string(++generatedKeyCounter));
    return;
  }
  // A copy: stopping reaches the value holder, and the entry is replaced afterwards.
  if (const std::shared_ptr<Animation> previous = animations[key]) previous->Stop();
  animations[key] = animation;
  // The animation is stored before it is attached, so a lookup by key finds it during the
  // attachment. shared_from_this requires the layer to be held by a shared_ptr already.
  animation->AttachToLayer(shared_from_this());
}

void Layer::StopAnimation(const std::string& key) {
  // The local copy keeps the animation alive while it stops. An unknown key leaves a null entry,
  // which AnimationForKey reports just like a missing one.
  if (const std::shared_ptr<Animation> stored = animations[key]) stored->Stop();
}

std::shared_ptr<Animation> Layer::AnimationForKey(const std::string& key) const {
  const auto found = animations.find(key);
  return found == animations.end() ? nullptr : found->second;
}

void Layer::ForAnimatoid(const std::string& key, std::function<void(AnimatoidBase*)> action) {
  const auto found = properties.find(key);
  // A key path without a holder is ignored silently.
  if (found != properties.end()) action(found->second);
}

void Layer::DispatchStart(std::shared_ptr<Animation> animation) {
  const auto property = std::dynamic_pointer_cast<PropertyAnimation>(animation);
  // Other kinds of animation have no key path to route by, so no holder hears of them.
  if (!property) return;
  ForAnimatoid(property->KeyPath(), [&](AnimatoidBase* holder) { holder->ScheduleAnimation(animation); });
}

// From here on the holder lists the animation and its frame callback drives the presentation
// value.
void Layer::DispatchActivate(std::shared_ptr<Animation> animation) {
  const auto property = std::dynamic_pointer_cast<PropertyAnimation>(animation);
  if (!property) return;
  ForAnimatoid(property->KeyPath(), [&](AnimatoidBase* holder) { holder->ActivateAnimation(animation); });
}

// This can come twice for one animation; the holder's removal from its list tolerates the repeat.
void Layer::DispatchExpire(std::shared_ptr<Animation> animation) {
  const auto property = std::dynamic_pointer_cast<PropertyAnimation>(animation);
  if (!property) return;
  ForAnimatoid(property->KeyPath(), [&](AnimatoidBase* holder) { holder->ExpireAnimation(animation); });
}

void Layer::SetAnimationContext(std::shared_ptr<AnimationContext> context) { animationContext = std::move(context); }

std::shared_ptr<AnimationContext> Layer::EffectiveAnimationContext() const {
  // The nearest context wins: the layer's own first, then that of the closest layer above, and
  // null if none has one.
  if (animationContext) return animationContext;
  if (const auto above = superlayer.lock()) return above->EffectiveAnimationContext();
  return nullptr;
}

}  // namespace DesktopAnimation
