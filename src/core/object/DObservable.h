#pragma once
// An object with a registry of observers per key (a property key, an action name or a key path; the
// empty key holds the observers of every key). Observers are held weakly: entries whose observer or
// registrant has gone are dropped the next time their list is walked. User-interface thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/object/DSharable.h"

namespace Zell {

class DObservable : public DSharable {
 public:
  // One observer entry. Without callbacks it is delivered through the observer's ChangeNotification.
  struct Executor {
    std::weak_ptr<DSharable> owner;       // the object on whose list the entry sits
    std::weak_ptr<DSharable> observer;    // the object that is notified
    std::weak_ptr<DSharable> registrant;  // the object whose lifetime bounds the entry
    std::function<void()> action;
    std::function<void(const std::string&)> keyAction;
    // Order of registration on the owner; lets a dispatch survive lists edited by its callbacks.
    std::uint64_t serial = 0;
    // An entry made along a key path for the observer's own registration under throughKey (a key
    // of the observer's registry). source is the serial of the observer's entry it copies, or 0
    // for a forwarding entry, which serves every registration under that key. Empty and 0 for an
    // entry registered directly.
    std::string throughKey;
    std::uint64_t source = 0;

    // Live while both the observer and the registrant still exist.
    bool IsLive() const { return !observer.expired() && !registrant.expired(); }
  };

  DObservable() = default;
  ~DObservable() override = default;

  virtual std::string DebugName() const;
  virtual void AddObserverForKeyPath(std::shared_ptr<DSharable> observer, const std::string& key, Executor entry);
  virtual void RemoveObserverForKeyPath(std::shared_ptr<DSharable> observer, const std::string& key);

  void AddObserver(std::shared_ptr<DSharable> observer, const std::string& key, std::function<void()> action);
  void AddChangeNotificationObserver(std::shared_ptr<DSharable> observer, const std::string& key);
  void AddChangeNotificationObserver(std::shared_ptr<DSharable> observer);
  void AddKeyObserver(std::shared_ptr<DSharable> observer, std::function<void(const std::string&)> keyAction);

  void RemoveObserver(std::shared_ptr<DSharable> observer, const std::string& key);
  void RemoveObserver(std::shared_ptr<DSharable> observer);
  void RemoveObserverFromAllKeys(std::shared_ptr<DSharable> observer);

  // Observers of the key hear first, then those of the empty key (with the same key).
  void Notify(std::shared_ptr<DSharable> sender, const std::string& key);

  // Number of entries in the list of the key, dead ones included (for diagnostics and tests).
  size_t ObserverCount(const std::string& key) const;
  bool HasObserverList(const std::string& key) const;

 protected:
  Executor MakeExecutor(const std::shared_ptr<DSharable>& observer);
  // Stores the entry with its serial; returns the serial.
  std::uint64_t AppendExecutor(const std::string& key, Executor entry);
  // The base registration: a copy of the entry under the key, owned here, for the observer.
  std::uint64_t RegisterExecutor(const std::shared_ptr<DSharable>& observer, const std::string& key, Executor entry);
  std::map<std::string, std::vector<Executor>>& ObserverMap() { return observers_; }
  const std::map<std::string, std::vector<Executor>>& ObserverMap() const { return observers_; }

 private:
  void DispatchList(const std::shared_ptr<DSharable>& sender, const std::string& listKey,
                    const std::string& notifiedKey);

  std::map<std::string, std::vector<Executor>> observers_;
  std::uint64_t nextSerial_ = 1;
};

}  // namespace Zell
