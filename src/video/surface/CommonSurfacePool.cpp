/*
 * Keeps one surface held and its backingHold flag in step, under a lock.
 */
#include "video/surface/CommonSurfacePool.h"

namespace Tavrel {

void CommonSurfacePool::SetBackingHold(std::shared_ptr<CommonSurface> surface) {
  std::lock_guard lock(mutex_);
  if (surface == hold_) return;
  // Cleared while hold_ still points at the old surface.
  if (hold_) hold_->backingHold = false;
  hold_ = std::move(surface);
  if (hold_) hold_->backingHold = true;
}

void CommonSurfacePool::Reset() {
  std::lock_guard lock(mutex_);
  hold_.reset();
}

}  // namespace Tavrel
