/*
 * Keeps callbacks sorted as they are added, so that running them is a plain walk of the list.
 */
#include "video/tracker/VSyncTrackerXp.h"

namespace Tavrel {

namespace {
uint32_t lastId = 0;  // UI thread only
}

VSyncTrackerXp::~VSyncTrackerXp() = default;

uint32_t VSyncTrackerXp::AddCallback(std::function<void()> callback, float key) {
  const uint32_t id = ++lastId;
  // Steps past larger and equal keys: 2 added to 3, 2, 1 lands just before 1.
  auto before = entries_.begin();
  while (before != entries_.end() && !(before->key < key)) ++before;
  entries_.insert(before, CallbackListEntry{id, key, std::move(callback)});
  return id;
}

void VSyncTrackerXp::InvokeCallbacks() {
  for (CallbackListEntry& entry : entries_) entry.callback();
}

}  // namespace Tavrel
