#include "core/object/DChangeBatch.h"

#include <exception>
#include <map>

#include "core/util/Log.h"

namespace Zell {
namespace {

int gChangeDepth = 0;
bool gTraceOn = false;
unsigned gTraceNesting = 0;

// Function-local so that it exists before any static object queues work.
std::map<std::string, std::function<void()>>& DeferredCallbacks() {
  static std::map<std::string, std::function<void()>> callbacks;
  return callbacks;
}

void RunDeferredCallbacks() {
  // Work on a copy: callbacks may queue further work, which waits for the next return to zero.
  auto pending = std::move(DeferredCallbacks());
  DeferredCallbacks().clear();
  for (auto& [key, callback] : pending) {
    auto run = callback;
    try {
      if (run) run();
    } catch (const std::exception& e) {
      Log("Deferred callback %s failed: %s", key.c_str(), e.what());
    } catch (...) {
      Log("Deferred callback %s failed", key.c_str());
    }
  }
}

}  // namespace

void DAddChangeDepth(int delta) {
  gChangeDepth += delta;
  if (gChangeDepth != 0) return;
  RunDeferredCallbacks();
}

int DChangeDepth() { return gChangeDepth; }

void DPerformAfterChanges(std::string key, std::function<void()> callback) {
  DeferredCallbacks().try_emplace(std::move(key), std::move(callback));
}

DChangeBatchSuspension::DChangeBatchSuspension() : depth_(gChangeDepth) {
  if (depth_ == 0) return;
  gChangeDepth = 0;
  RunDeferredCallbacks();
}

DChangeBatchSuspension::~DChangeBatchSuspension() {
  // Added rather than set: a batch the loop left open stays counted.
  gChangeDepth += depth_;
}

bool DNotificationTraceOn() { return gTraceOn; }
void DSetNotificationTrace(bool on) { gTraceOn = on; }
unsigned DNotificationTraceNesting() { return gTraceNesting; }

DNotificationTraceScope::DNotificationTraceScope(const std::string& name, const std::string& key) : active_(gTraceOn) {
  if (!active_) return;
  const std::string indent(2 * static_cast<size_t>(gTraceNesting), ' ');
  Log("N|%s %s : %s", indent.c_str(), name.c_str(), key.c_str());
  ++gTraceNesting;
}

DNotificationTraceScope::~DNotificationTraceScope() {
  // Lowered only by a scope that raised it, so switching the trace mid-notification stays balanced.
  if (active_ && gTraceNesting > 0) --gTraceNesting;
}

}  // namespace Zell
