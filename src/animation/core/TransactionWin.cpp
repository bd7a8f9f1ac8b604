#include "animation/core/TransactionWin.h"

#include "animation/core/Animation.h"
#include "animation/core/AnimationContext.h"

namespace DesktopAnimation {

void TransactionWin::EnterFrame(std::shared_ptr<AnimationContext> context, double time) {
  auto& pending = PendingAnimations();
  for (auto it = pending.begin(); it != pending.end();) {
    const std::shared_ptr<Animation> animation = *it;
    if (animation->HasLostLayer()) {
      // Its layer is gone, so no view will ever start it: end it, so that its completion group can
      // complete, rather than keep it pending for the life of the process.
      it = pending.erase(it);
      animation->Stop();
    } else if (context && animation->Context() == context) {
      animation->Start(time);
      context->animations.push_back(animation);
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  if (!context) return;
  for (auto it = context->animations.begin(); it != context->animations.end(); ++it) {
    const std::shared_ptr<Animation> animation = *it;  // alive through its own update
    animation->Update(time);
  }
}

void TransactionWin::ExitFrame(std::shared_ptr<AnimationContext> context, double /*time*/) {
  RunCompletions();
  if (!context) return;
  auto& running = context->animations;
  for (auto it = running.begin(); it != running.end();) {
    const std::shared_ptr<Animation> animation = *it;
    const Animation::State state = animation->GetState();
    if (state == Animation::kFinished || state == Animation::kStopped) {
      animation->Stop();
      it = running.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace DesktopAnimation
