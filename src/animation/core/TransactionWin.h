#pragma once
// The frame loop of the animation views. Each frame of a view runs Transaction::Flush, reads
// Time::Now, calls EnterFrame, draws its layer tree and calls ExitFrame, with its own context and
// that one time. UI thread only.

#include <memory>

#include "animation/core/Transaction.h"

namespace DesktopAnimation {

class AnimationContext;

class TransactionWin : public Transaction {
 public:
  TransactionWin() = default;
  ~TransactionWin() override = default;

  // Starts at time the pending animations whose layer belongs to context's tree and moves them into
  // it, drops pending animations whose layer is gone, then updates every animation of the context.
  static void EnterFrame(std::shared_ptr<AnimationContext> context, double time);
  // Runs the finished completions, then stops and removes the context's finished and stopped
  // animations. The time is not used.
  static void ExitFrame(std::shared_ptr<AnimationContext> context, double time);
};

}  // namespace DesktopAnimation
