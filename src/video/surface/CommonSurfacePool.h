#pragma once
// Holds the surface now shown (the backing hold) for one video surface. Its changes are guarded by a
// lock although every caller is on the UI thread; the hold is read without it.
#include <memory>
#include <mutex>

#include "video/surface/CommonSurface.h"

namespace Tavrel {

class CommonSurfacePool {
 public:
  // Holds surface (empty clears) and moves the backing-hold flag to it.
  void SetBackingHold(std::shared_ptr<CommonSurface> surface);
  std::shared_ptr<CommonSurface> GetBackingHold() const { return hold_; }
  // Drops the hold without touching the dropped surface's flag.
  void Reset();

 private:
  std::mutex mutex_;
  std::shared_ptr<CommonSurface> hold_;  // written under mutex_
};

}  // namespace Tavrel
