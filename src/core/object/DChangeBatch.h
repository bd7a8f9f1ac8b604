#pragma once
// Change batches: a process-wide depth of open changes and notification dispatches. Callbacks queued
// with DPerformAfterChanges run, once per key and in key order, when the depth returns to zero.
// Also the notification trace, a debugging aid writing one line per notification.
// User-interface thread only; nothing here is guarded.

#include <functional>
#include <string>

namespace Zell {

// Adds delta to the change depth; when the depth is zero afterwards, runs the deferred callbacks.
// A callback that throws is caught and logged, and the remaining callbacks still run.
void DAddChangeDepth(int delta);
int DChangeDepth();

// Queues the callback under the key unless the key is already queued (the first request wins).
// Never runs anything itself.
void DPerformAfterChanges(std::string key, std::function<void()> callback);

// Raises the change depth for its lifetime, so that a change batch is closed even when an exception
// leaves the scope.
class DChangeBatch {
 public:
  DChangeBatch() { DAddChangeDepth(1); }
  ~DChangeBatch() { DAddChangeDepth(-1); }
  DChangeBatch(const DChangeBatch&) = delete;
  DChangeBatch& operator=(const DChangeBatch&) = delete;
};

// Lowers the change depth when it leaves its scope; pairs with a raise made elsewhere.
class DChangeBatchRelease {
 public:
  DChangeBatchRelease() = default;
  ~DChangeBatchRelease() { DAddChangeDepth(-1); }
  DChangeBatchRelease(const DChangeBatchRelease&) = delete;
  DChangeBatchRelease& operator=(const DChangeBatchRelease&) = delete;
};

// Sets the open change batches aside for a nested event loop (a modal dialog's) and takes them up
// again when it leaves its scope. Without it the loop would run inside the batches of whoever opened
// the dialog, and no deferred callback would run until the dialog closed. Work queued so far runs when
// the batches are set aside, as at the end of the outermost one.
class DChangeBatchSuspension {
 public:
  DChangeBatchSuspension();
  ~DChangeBatchSuspension();
  DChangeBatchSuspension(const DChangeBatchSuspension&) = delete;
  DChangeBatchSuspension& operator=(const DChangeBatchSuspension&) = delete;

 private:
  int depth_;
};

// The notification trace setting (off at start-up) and its nesting.
bool DNotificationTraceOn();
void DSetNotificationTrace(bool on);
unsigned DNotificationTraceNesting();

// Writes the trace line of one notification and raises the nesting for its lifetime; does nothing
// while the trace is off.
class DNotificationTraceScope {
 public:
  DNotificationTraceScope(const std::string& name, const std::string& key);
  ~DNotificationTraceScope();
  DNotificationTraceScope(const DNotificationTraceScope&) = delete;
  DNotificationTraceScope& operator=(const DNotificationTraceScope&) = delete;

 private:
  bool active_;
};

}  // namespace Zell
