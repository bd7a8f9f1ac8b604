#pragma once
// The portable half of the display refresh tracker: callbacks ordered by key (larger keys first,
// equal keys in the order added), run once per displayed frame while the tracker tracks. Ids come
// from one process-wide counter starting at 1. UI thread only; the list takes no locks.
#include <cstdint>
#include <functional>
#include <list>

#include "core/object/DObject.h"

namespace Tavrel {

class VSyncTrackerXp : public Zell::DObject {
 public:
  struct CallbackListEntry {
    uint32_t id = 0;
    float key = 0.0f;
    std::function<void()> callback;
  };

  ~VSyncTrackerXp() override;

  // Registers a non-empty callback; returns its id.
  uint32_t AddCallback(std::function<void()> callback, float key);
  // Runs every callback once, in list order; allocates nothing.
  void InvokeCallbacks();

  virtual void StartTracking() = 0;
  virtual void StopTracking() = 0;
  virtual double GetRefreshRate() = 0;

 private:
  std::list<CallbackListEntry> entries_;
};

}  // namespace Tavrel
