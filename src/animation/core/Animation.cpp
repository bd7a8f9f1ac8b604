/*
 * Moves an animation through its states as frame times arrive. Attaching takes timing and the
 * completion group from the current transaction, Start settles the begin time, and Update compares
 * the frame time with begin and duration to choose between DidStart, the frame callback and
 * DidEnd. Update has no effect before Start or after Stop. The group retained on attaching is
 * given back by LeaveCompletionGroup or, failing that, by the destructor.
 */
#include "animation/core/Animation.h"

#include "animation/core/ActionShare.h"
#include "animation/core/TimingFunction.h"
#include "animation/core/Transaction.h"
#include "animation/layer/Layer.h"
#include "core/object/DAssert.h"

namespace DesktopAnimation {

Animation::Animation() : timingFunction_(TimingFunction::Create(0.25, 0.1, 0.25, 0.1)) {}

Animation::~Animation() {
  if (completionGroup_) {
    Zell::DBreak();
    completionGroup_->Release();
  }
}

void Animation::AttachToLayer(std::shared_ptr<Layer> layer) {
  layer_ = layer;
  const std::shared_ptr<Transaction> transaction = Transaction::Current();
  transaction->AppendAnimation(shared_from_this());
  // A duration already present wins over the transaction's, whereas the transaction's curve, if it
  // has one, replaces the animation's own.
  if (!duration_) duration_ = transaction->duration() > 0.0 ? transaction->duration() : kDefaultDuration;
  if (transaction->timingFunction()) timingFunction_ = transaction->timingFunction();
  if (transaction->completionGroup()) {
    completionGroup_ = transaction->completionGroup();
    completionGroup_->Retain();
  }
}

void Animation::AttachToLayerReplacing(std::shared_ptr<Layer> layer, std::shared_ptr<Animation> previous) {
  // Must come before AttachToLayer, which fills in a missing duration and would leave nothing to
  // take over.
  if (!duration_ && previous && previous->duration_) duration_ = previous->duration_;
  AttachToLayer(std::move(layer));
}

bool Animation::QueryFlag() const { return false; }

void Animation::Start(double time) {
  if (state_ != kIdle) return;
  state_ = kWaiting;
  if (!beginTime_) beginTime_ = time;
}

void Animation::ShiftBeginTime(double /*unused*/, std::shared_ptr<Animation> reference) {
  if (beginTime_ && reference) *beginTime_ += reference->BeginTime();
}

void Animation::Update(double time) {
  if (state_ == kIdle || state_ == kStopped) return;
  const double begin = BeginTime();
  if (time < begin) {
    state_ = kWaiting;
  } else if (time < begin + Duration()) {
    // DidStart runs once on entering the active state, before that frame's callback.
    if (state_ != kActive) {
      state_ = kActive;
      DidStart();
    }
    if (frameCallback_) frameCallback_(time);
  } else if (state_ != kFinished) {
    // A late frame can skip the active state: with begin 10 and duration 0.25, updates at 9.9 and
    // 10.3 call DidEnd without DidStart or a frame callback.
    state_ = kFinished;
    DidEnd();
  }
}

void Animation::Stop() {
  state_ = kStopped;
  DidEnd();
}

void Animation::ReservedHook() {}

double Animation::Ease(double progress) const { return timingFunction_->Evaluate(progress); }

double Animation::ProgressAtTime(double time) const {
  const double duration = Duration();
  if (duration <= 0.0) {
    Zell::DBreak();
    return 1.0;
  }
  double elapsed = time - BeginTime();
  if (elapsed < 0.0) return 0.0;
  if (elapsed >= duration) return 1.0;
  if (timeOffset_ != 0.0) {
    elapsed += timeOffset_;
    while (elapsed > duration) elapsed -= duration;
  }
  return Ease(elapsed / duration);
}

void Animation::WithLayer(const std::function<void(std::shared_ptr<Layer>)>& callback) const {
  if (std::shared_ptr<Layer> layer = layer_.lock()) callback(std::move(layer));
}

std::shared_ptr<AnimationContext> Animation::Context() const {
  std::shared_ptr<AnimationContext> context;
  // Capturing the local by reference works because WithLayer calls back before it returns, or not
  // at all.
  WithLayer([&context](std::shared_ptr<Layer> layer) { context = layer->EffectiveAnimationContext(); });
  return context;
}

void Animation::LeaveCompletionGroup() {
  if (!completionGroup_) return;
  completionGroup_->Release();
  completionGroup_.reset();
}

}  // namespace DesktopAnimation
