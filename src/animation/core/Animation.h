#pragma once
// A timed change of one layer property: begin time, duration and timing curve, a small state machine
// driven by the frame loop (TransactionWin), a weak reference to its layer and the completion group
// of the transaction it joined. Always owned by a std::shared_ptr (it hands out references to itself).
// UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace DesktopAnimation {

class ActionShare;
class AnimationContext;
class Layer;
class TimingFunction;

class Animation : public std::enable_shared_from_this<Animation> {
 public:
  enum State : std::int32_t {
    kIdle = 0,     // not started
    kWaiting = 1,  // started, before its begin time
    kActive = 2,
    kFinished = 3,
    kStopped = 4,
  };

  static constexpr double kDefaultDuration = 0.25;  // seconds

  Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;
  // An animation that never ended still leaves its completion group, so the group can complete.
  virtual ~Animation();

  // Keeps the layer weakly and joins the current transaction (opening an implicit one when none is
  // open), taking over its duration (0.25 s when it has none above 0), curve and completion group.
  // Throws std::bad_weak_ptr when this animation is not owned by a std::shared_ptr.
  virtual void AttachToLayer(std::shared_ptr<Layer> layer);
  // As AttachToLayer, but first takes over the previous animation's duration when this one has none.
  virtual void AttachToLayerReplacing(std::shared_ptr<Layer> layer, std::shared_ptr<Animation> previous);
  virtual bool QueryFlag() const;
  // From idle: waiting, with the begin time set to time unless one is present. Otherwise nothing.
  virtual void Start(double time);
  // Moves a present begin time on by the reference's begin time.
  virtual void ShiftBeginTime(double unused, std::shared_ptr<Animation> reference);
  // Advances the state machine to time and, while active, calls the per-frame callback.
  virtual void Update(double time);
  // Stopped whatever the state was, then DidEnd (again, when the animation already finished).
  virtual void Stop();
  virtual void ReservedHook();
  virtual void DidStart() = 0;
  virtual void DidEnd() = 0;
  // The timing curve at a linear progress.
  virtual double Ease(double progress) const;

  State GetState() const { return state_; }
  bool IsActive() const { return state_ == kActive; }
  // The duration in seconds, 0.25 while none is set.
  double Duration() const { return duration_.value_or(kDefaultDuration); }
  // The begin time in seconds; 0.0 before the animation has started.
  double BeginTime() const { return beginTime_.value_or(0.0); }
  // Eased progress: 0 before the begin time, exactly 1.0 from the end on; 1.0 for a duration <= 0.
  double ProgressAtTime(double time) const;
  const std::shared_ptr<TimingFunction>& GetTimingFunction() const { return timingFunction_; }

  // Calls callback with the layer when it still exists; otherwise does nothing.
  void WithLayer(const std::function<void(std::shared_ptr<Layer>)>& callback) const;
  // The layer when it still exists; locking allocates nothing, so per-frame code uses this.
  std::shared_ptr<Layer> LockLayer() const { return layer_.lock(); }
  // True once the layer this animation was attached to has been destroyed (or was never given).
  bool HasLostLayer() const { return layer_.expired(); }
  // The animation context of the layer's tree; empty when the layer is gone or its tree has none.
  std::shared_ptr<AnimationContext> Context() const;

  // Called with the frame time while the animation is active; set by the value holder.
  void SetFrameCallback(std::function<void(double)> callback) { frameCallback_ = std::move(callback); }

 protected:
  void ClearFrameCallback() { frameCallback_ = nullptr; }
  // Leaves the completion group once: a second call finds no group.
  void LeaveCompletionGroup();

 private:
  std::optional<double> duration_;   // seconds
  std::optional<double> beginTime_;  // seconds on Time::Now's clock
  double timeOffset_ = 0.0;          // seconds; nothing sets it
  std::shared_ptr<TimingFunction> timingFunction_;
  State state_ = kIdle;
  std::weak_ptr<Layer> layer_;
  std::function<void(double)> frameCallback_;
  std::shared_ptr<ActionShare> completionGroup_;
};

}  // namespace DesktopAnimation
