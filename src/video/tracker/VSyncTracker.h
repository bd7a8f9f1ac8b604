#pragma once
// The display refresh tracker on the process-wide frame tick: while tracking it runs its callbacks
// once every displayed frame. The refresh rate is the primary screen's. The tick is left when
// tracking stops and at the latest in the destructor, so no tick reaches a gone tracker. UI thread only.
#include <cstdint>

#include "video/tracker/VSyncTrackerXp.h"

namespace Tavrel {

class VSyncTracker : public VSyncTrackerXp {
 public:
  ~VSyncTracker() override;

  // Repeated starts subscribe once.
  void StartTracking() override;
  void StopTracking() override;
  // The primary screen's rate; 60 when unknown or 1 and below (the hardware default).
  double GetRefreshRate() override;

  bool IsTracking() const { return tickToken_ != 0; }

 private:
  std::uint64_t tickToken_ = 0;  // 0 while idle
};

}  // namespace Tavrel
