/*
 * Keeps the stack of open transactions and two lists that outlive them: committed animations and
 * completion groups. The static setters and getters work on the back of the stack. Commit moves a
 * transaction's animations to the pending list, where the frame loop picks them up. Completion is
 * polled rather than signalled: RunCompletions looks at the group counts at each commit and again
 * when a frame ends.
 */
#include "animation/core/Transaction.h"

#include <deque>
#include <vector>

#include "animation/core/ActionShare.h"
#include "animation/core/Animation.h"
#include "animation/core/TimingFunction.h"
#include "animation/core/TransactionWin.h"

namespace DesktopAnimation {

namespace {

struct TransactionState {
  std::deque<std::shared_ptr<Transaction>> stack;  // innermost at the back
  std::list<std::shared_ptr<Animation>> pendingAnimations;
  std::list<std::shared_ptr<ActionShare>> pendingGroups;  // in the order their callbacks were set
};

TransactionState& State() {
  static TransactionState state;
  return state;
}

// Answers the getters when no transaction is open; never changed.
const Transaction& DefaultTransaction() {
  static const TransactionWin transaction;
  return transaction;
}

const Transaction& Innermost() {
  const auto& stack = State().stack;
  return stack.empty() ? DefaultTransaction() : *stack.back();
}

}  // namespace

Transaction::Transaction() = default;
Transaction::~Transaction() = default;

void Transaction::Begin() { State().stack.push_back(std::make_shared<TransactionWin>()); }

void Transaction::Commit() {
  TransactionState& state = State();
  if (state.stack.empty()) return;
  const std::shared_ptr<Transaction> innermost = state.stack.back();
  // Appended at commit, so inner transactions come first: if A holds a1 and a nested B holds b1,
  // the list ends up as b1, a1.
  state.pendingAnimations.insert(state.pendingAnimations.end(), innermost->animations_.begin(),
                                 innermost->animations_.end());
  // Popped before the callbacks run, so that a callback which changes settings or commits does not
  // reach the transaction being committed.
  state.stack.pop_back();
  RunCompletions();
}

void Transaction::Flush() {
  const auto& stack = State().stack;
  // Looks only at the back: an implicit transaction with an explicit one open above it stays until
  // that one is committed.
  if (!stack.empty() && stack.back()->implicit_) Commit();
}

std::shared_ptr<Transaction> Transaction::Current() {
  auto& stack = State().stack;
  if (stack.empty()) {
    auto implicit = std::make_shared<TransactionWin>();
    // Set only here, on an empty stack, so an implicit transaction is always the bottom one.
    implicit->implicit_ = true;
    stack.push_back(std::move(implicit));
  }
  return stack.back();
}

std::size_t Transaction::Depth() { return State().stack.size(); }

void Transaction::SetDuration(double seconds) {
  if (!State().stack.empty()) State().stack.back()->duration_ = seconds;
}

void Transaction::SetDisableActions(bool disable) {
  if (!State().stack.empty()) State().stack.back()->disableActions_ = disable;
}

void Transaction::SetTimingFunction(std::shared_ptr<TimingFunction> curve) {
  if (!State().stack.empty()) State().stack.back()->timingFunction_ = std::move(curve);
}

void Transaction::SetCompletion(std::function<void()> callback) {
  TransactionState& state = State();
  if (state.stack.empty()) return;
  auto group = std::make_shared<ActionShare>(std::move(callback));
  state.stack.back()->completionGroup_ = group;
  // The list shares ownership, so the group survives the pop of its transaction while its
  // animations run. A group whose count is 0 completes at the next commit, even that of a nested
  // transaction, or at the end of a frame.
  state.pendingGroups.push_back(std::move(group));
}

double Transaction::Duration() { return Innermost().duration_; }
bool Transaction::DisableActions() { return Innermost().disableActions_; }
std::shared_ptr<TimingFunction> Transaction::GetTimingFunction() { return Innermost().timingFunction_; }

std::function<void()> Transaction::Completion() {
  const auto& group = Innermost().completionGroup_;
  return group ? group->Callback() : std::function<void()>();
}

void Transaction::AppendAnimation(std::shared_ptr<Animation> animation) { animations_.push_back(std::move(animation)); }

std::list<std::shared_ptr<Animation>>& Transaction::PendingAnimations() { return State().pendingAnimations; }

void Transaction::RunCompletions() {
  std::vector<std::function<void()>> finished;
  auto& groups = State().pendingGroups;
  for (auto it = groups.begin(); it != groups.end();) {
    if ((*it)->Counter() == 0) {
      // The callback is copied out because the erase below may destroy the group. With the group
      // already off the list, a commit made inside a callback cannot run it a second time.
      if ((*it)->Callback()) finished.push_back((*it)->Callback());
      it = groups.erase(it);
    } else {
      ++it;
    }
  }
  // Called only after the walk: a callback may open transactions or set completions of its own.
  for (const auto& callback : finished) callback();
}

}  // namespace DesktopAnimation
