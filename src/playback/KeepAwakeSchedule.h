#pragma once
// When the playback tick refreshes what keeps the screen and the system awake: the screen saver about
// every half of its time-out, the idle timers about every 30 seconds. Times are whole seconds since
// 1970; each refresh is due once per bucket of its period. Any thread (the player uses it on the UI
// thread).

#include <cstdint>

namespace Tavrel {

class KeepAwakeSchedule {
 public:
  static constexpr int64_t kIdlePeriodSeconds = 30;

  struct Due {
    bool screenSaver = false;
    bool idle = false;
  };

  // Forgets both buckets: the next tick refreshes at once (playback has just started).
  void Reset();
  // The refreshes due at `seconds` with a screen-saver time-out of `timeout` seconds (below 2: the
  // screen saver is never refreshed).
  Due Tick(int64_t seconds, int32_t timeout);

 private:
  int64_t screenSaverBucket_ = 0;
  int64_t idleBucket_ = 0;
};

}  // namespace Tavrel
