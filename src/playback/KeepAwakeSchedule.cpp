/*
 * Reports a refresh whenever the time's bucket number differs from the one stored, which Reset
 * zeroes so that any present-day time differs.
 */
#include "playback/KeepAwakeSchedule.h"

namespace Tavrel {

void KeepAwakeSchedule::Reset() {
  screenSaverBucket_ = 0;
  idleBucket_ = 0;
}

KeepAwakeSchedule::Due KeepAwakeSchedule::Tick(int64_t seconds, int32_t timeout) {
  Due due;
  if (timeout >= 2) {
    // Integer halves: a timeout of 5 gives 2-second buckets, and 1 would divide by zero.
    const int64_t bucket = seconds / (timeout / 2);
    if (bucket != screenSaverBucket_) {
      screenSaverBucket_ = bucket;
      due.screenSaver = true;
    }
  }
  const int64_t bucket = seconds / kIdlePeriodSeconds;
  if (bucket != idleBucket_) {
    idleBucket_ = bucket;
    due.idle = true;
  }
  return due;
}

}  // namespace Tavrel
