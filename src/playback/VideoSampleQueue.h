#pragma once
// The bounded queue of decoded sample sets between the player's producers (preroll, decoder task)
// and its consumer (the playback tick). The decoder waits for room; a stop request is made visible
// under the queue's mutex before the waiters are woken, so no wake-up is lost. Any thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "video/drawing/VideoSampleSet.h"

namespace Tavrel {

class VideoSampleQueue {
 public:
  // Appends the set; true when the queue was empty before (the consumer had run dry).
  bool Push(VideoSampleSet set);
  // Takes the front set; false when the queue is empty.
  bool Pop(VideoSampleSet& out);
  // Drops every set, front first.
  void Flush();
  // Takes every set out, in queue order.
  std::deque<VideoSampleSet> TakeAll();
  // A copy of every set, in queue order; the queue keeps them.
  std::deque<VideoSampleSet> Copy() const;
  size_t Size() const;

  // Waits until fewer than capacity sets are queued; false when a stop was requested.
  bool WaitForRoom(size_t capacity);
  // Wakes every waiter for good, until ClearStop.
  void RequestStop();
  void ClearStop();

 private:
  mutable std::mutex mutex_;
  std::condition_variable notFull_;
  std::deque<VideoSampleSet> sets_;  // guarded by mutex_
  bool stop_ = false;                // guarded by mutex_
};

}  // namespace Tavrel
