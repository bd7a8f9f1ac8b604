#pragma once
// Groups layer property changes. A transaction carries what the animations made inside it take over
// (duration, timing curve, whether changes animate at all, a completion callback) and collects those
// animations; committing it hands them to the frame loop (TransactionWin), which starts them on the
// next frame of the view that shows their layer. A change made with no transaction open opens an
// implicit one, which the next frame commits. Nested transactions inherit nothing from outer ones.
// The stack and the pending lists are process-wide and used on the UI thread only; nothing locks.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>

namespace DesktopAnimation {

class ActionShare;
class Animation;
class TimingFunction;

class Transaction {
 public:
  virtual ~Transaction();

  // Pushes a new transaction, the innermost from then on.
  static void Begin();
  // Hands the innermost transaction's animations to the frame loop, pops it and runs the
  // completions whose groups have no animation left. With no transaction open, does nothing.
  static void Commit();
  // Commits the innermost transaction when it is implicit; once per frame.
  static void Flush();
  // The innermost transaction, opening an implicit one when none is open.
  static std::shared_ptr<Transaction> Current();
  // The number of open transactions.
  static std::size_t Depth();

  // Each acts on the innermost transaction, and does nothing when none is open.
  static void SetDuration(double seconds);
  static void SetDisableActions(bool disable);
  static void SetTimingFunction(std::shared_ptr<TimingFunction> curve);
  // Gives the innermost transaction a new completion group; an earlier group keeps its count and
  // still completes.
  static void SetCompletion(std::function<void()> callback);

  // Of the innermost transaction; with none open, the creation values (0.0, false, empty, empty).
  static double Duration();
  static bool DisableActions();
  static std::shared_ptr<TimingFunction> GetTimingFunction();
  static std::function<void()> Completion();

  // This transaction's own settings, read by the animations and value holders that join it.
  double duration() const { return duration_; }
  bool disablesActions() const { return disableActions_; }
  const std::shared_ptr<TimingFunction>& timingFunction() const { return timingFunction_; }
  const std::shared_ptr<ActionShare>& completionGroup() const { return completionGroup_; }
  bool isImplicit() const { return implicit_; }
  const std::list<std::shared_ptr<Animation>>& animations() const { return animations_; }
  void AppendAnimation(std::shared_ptr<Animation> animation);

 protected:
  Transaction();

  // Committed animations that no view has started yet, in commit order.
  static std::list<std::shared_ptr<Animation>>& PendingAnimations();
  // Removes the groups whose count is 0, then runs their callbacks in the order they were set.
  static void RunCompletions();

 private:
  double duration_ = 0.0;  // seconds; 0 or less leaves the animations their 0.25 s
  bool disableActions_ = false;
  std::shared_ptr<TimingFunction> timingFunction_;
  std::shared_ptr<ActionShare> completionGroup_;
  bool implicit_ = false;
  std::list<std::shared_ptr<Animation>> animations_;  // in joining order
};

}  // namespace DesktopAnimation
