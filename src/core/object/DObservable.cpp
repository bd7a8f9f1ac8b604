/*
 * Keeps lists of observer entries by key and delivers changes to them. The adding methods build an
 * entry and send it through the virtual AddObserverForKeyPath, so a derived class can reroute it;
 * the base route ends in AppendExecutor, which stamps a serial. Notify walks the key's list and
 * then the empty key's through DispatchList, which hands entries to Deliver. Serials rise along a
 * list, and the walk relies on that to survive callbacks that edit it.
 */
#include "core/object/DObservable.h"

#include <algorithm>
#include <exception>

#include "core/object/DChangeBatch.h"
#include "core/util/Log.h"

namespace Zell {
namespace {

// Compares by address after locking, so two expired pointers count as the same object.
bool SameObject(const std::weak_ptr<DSharable>& a, const std::weak_ptr<DSharable>& b) {
  return a.lock().get() == b.lock().get();
}

void Deliver(const DObservable::Executor& entry, const std::shared_ptr<DSharable>& sender, const std::string& key) {
  // The strong reference keeps the observer alive until its callback returns.
  auto observer = entry.observer.lock();
  if (!observer) return;
  // An exception is logged and swallowed here so that the remaining observers are still served.
  try {
    if (entry.action) {
      entry.action();
    } else if (entry.keyAction) {
      entry.keyAction(key);
    } else {
      observer->ChangeNotification(sender, entry.owner.lock(), key);
    }
  } catch (const std::exception& e) {
    Log("Observer of %s failed: %s", key.c_str(), e.what());
  } catch (...) {
    Log("Observer of %s failed", key.c_str());
  }
}

}  // namespace

std::string DObservable::DebugName() const { return {}; }

DObservable::Executor DObservable::MakeExecutor(const std::shared_ptr<DSharable>& observer) {
  Executor entry;
  entry.owner = Sharable();
  entry.observer = observer;
  // With the observer as its own registrant, the entry lives exactly as long as the observer does.
  entry.registrant = observer;
  return entry;
}

std::uint64_t DObservable::AppendExecutor(const std::string& key, Executor entry) {
  // Serials must only grow and entries must only be appended: DispatchList does a binary search on
  // this order.
  entry.serial = nextSerial_++;
  const std::uint64_t serial = entry.serial;
  observers_[key].push_back(std::move(entry));
  return serial;
}

std::uint64_t DObservable::RegisterExecutor(const std::shared_ptr<DSharable>& observer, const std::string& key,
                                            Executor entry) {
  // Owner and observer are overwritten but the registrant is kept as passed; an entry that arrives
  // without one is not live and is dropped by the next walk.
  entry.owner = Sharable();
  entry.observer = observer;
  return AppendExecutor(key, std::move(entry));
}

void DObservable::AddObserverForKeyPath(std::shared_ptr<DSharable> observer, const std::string& key, Executor entry) {
  RegisterExecutor(observer, key, std::move(entry));
}

void DObservable::RemoveObserverForKeyPath(std::shared_ptr<DSharable> observer, const std::string& key) {
  // Indexing creates the list when the key has none, and an emptied list stays in the map. A null
  // observer matches no live entry, so it only purges dead ones.
  auto& list = observers_[key];
  DSharable* target = observer.get();
  std::erase_if(list, [target](const Executor& entry) {
    if (!entry.IsLive()) return true;
    return entry.observer.lock().get() == target;
  });
}

void DObservable::AddObserver(std::shared_ptr<DSharable> observer, const std::string& key,
                              std::function<void()> action) {
  Executor entry = MakeExecutor(observer);
  entry.action = std::move(action);
  AddObserverForKeyPath(std::move(observer), key, std::move(entry));
}

void DObservable::AddChangeNotificationObserver(std::shared_ptr<DSharable> observer, const std::string& key) {
  Executor entry = MakeExecutor(observer);
  AddObserverForKeyPath(std::move(observer), key, std::move(entry));
}

void DObservable::AddChangeNotificationObserver(std::shared_ptr<DSharable> observer) {
  AddChangeNotificationObserver(std::move(observer), std::string());
}

void DObservable::AddKeyObserver(std::shared_ptr<DSharable> observer,
                                 std::function<void(const std::string&)> keyAction) {
  Executor entry = MakeExecutor(observer);
  entry.keyAction = std::move(keyAction);
  AddObserverForKeyPath(std::move(observer), std::string(), std::move(entry));
}

void DObservable::RemoveObserver(std::shared_ptr<DSharable> observer, const std::string& key) {
  RemoveObserverForKeyPath(std::move(observer), key);
}

void DObservable::RemoveObserver(std::shared_ptr<DSharable> observer) {
  RemoveObserverForKeyPath(std::move(observer), std::string());
}

void DObservable::RemoveObserverFromAllKeys(std::shared_ptr<DSharable> observer) {
  // Keys are collected first: a derived removal may add lists to the map.
  std::vector<std::string> keys;
  keys.reserve(observers_.size());
  for (const auto& [key, list] : observers_) keys.push_back(key);
  for (const auto& key : keys) RemoveObserverForKeyPath(observer, key);
}

void DObservable::Notify(std::shared_ptr<DSharable> sender, const std::string& key) {
  // Keep this object alive even when an observer drops the last other owner mid-dispatch.
  auto self = weak_from_this().lock();
  DNotificationTraceScope trace(DNotificationTraceOn() ? DebugName() : std::string(), key);
  if (observers_.count(key)) DispatchList(sender, key, key);
  // The empty key was already served above, so the test prevents a second delivery. This is a
  // separate walk: an observer in both lists hears twice, and an entry the first walk added to the
  // empty key is heard now.
  if (!key.empty() && observers_.count(std::string())) DispatchList(sender, std::string(), key);
}

void DObservable::DispatchList(const std::shared_ptr<DSharable>& sender, const std::string& listKey,
                               const std::string& notifiedKey) {
  DChangeBatch batch;
  std::vector<Executor> served;
  // Callbacks may add or remove entries of this very list, so the walk re-finds its place by serial
  // after every delivery instead of holding an iterator. Entries added during the walk are left for
  // the next dispatch.
  const std::uint64_t lastSerial = nextSerial_;
  std::uint64_t cursor = 0;
  for (;;) {
    auto found = observers_.find(listKey);
    if (found == observers_.end()) break;
    auto& list = found->second;
    // Finds the first serial above the cursor. With serials 1, 2, 5 and cursor 2 it lands on 5,
    // even if the callback of 2 erased 1 or 2.
    auto it = std::upper_bound(list.begin(), list.end(), cursor,
                               [](std::uint64_t serial, const Executor& entry) { return serial < entry.serial; });
    if (it == list.end() || it->serial >= lastSerial) break;
    cursor = it->serial;
    if (!it->IsLive()) {
      list.erase(it);
      continue;
    }
    // A copy: the callback may erase its own entry or reallocate the list.
    Executor entry = *it;
    // Entries with an action all run; the others are delivered once per owner and observer in this
    // walk, however many times they are registered.
    if (!entry.action) {
      const bool already = std::any_of(served.begin(), served.end(), [&](const Executor& done) {
        return SameObject(done.owner, entry.owner) && SameObject(done.observer, entry.observer);
      });
      if (already) continue;
      served.push_back(entry);
    }
    Deliver(entry, sender, notifiedKey);
  }
}

size_t DObservable::ObserverCount(const std::string& key) const {
  auto found = observers_.find(key);
  return found == observers_.end() ? 0 : found->second.size();
}

// Stays true for a list whose entries have all been removed.
bool DObservable::HasObserverList(const std::string& key) const { return observers_.count(key) != 0; }

}  // namespace Zell
