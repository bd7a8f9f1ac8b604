/*
 * Hands sample sets from producers to the consumer through one deque guarded by a mutex. Push
 * checks no capacity: a producer that keeps to the bound calls WaitForRoom first, and taking sets
 * out signals it. Flush removes the sets under the lock but destroys them after releasing it, so
 * freeing samples holds up no other caller.
 */
#include "playback/VideoSampleQueue.h"

#include <utility>

namespace Tavrel {

bool VideoSampleQueue::Push(VideoSampleSet set) {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool wasEmpty = sets_.empty();
  sets_.push_back(std::move(set));
  return wasEmpty;
}

bool VideoSampleQueue::Pop(VideoSampleSet& out) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sets_.empty()) return false;
    out = std::move(sets_.front());
    sets_.pop_front();
  }
  notFull_.notify_one();
  return true;
}

void VideoSampleQueue::Flush() {
  std::deque<VideoSampleSet> dropped = TakeAll();
  while (!dropped.empty()) dropped.pop_front();
}

std::deque<VideoSampleSet> VideoSampleQueue::TakeAll() {
  std::deque<VideoSampleSet> taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(sets_);
  }
  notFull_.notify_one();
  return taken;
}

std::deque<VideoSampleSet> VideoSampleQueue::Copy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sets_;
}

size_t VideoSampleQueue::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sets_.size();
}

// A true result reserves nothing, as another producer may push before the caller does. With a
// capacity of 0 only a stop ends the wait.
bool VideoSampleQueue::WaitForRoom(size_t capacity) {
  std::unique_lock<std::mutex> lock(mutex_);
  notFull_.wait(lock, [&] { return stop_ || sets_.size() < capacity; });
  return !stop_;
}

void VideoSampleQueue::RequestStop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  notFull_.notify_all();
}

void VideoSampleQueue::ClearStop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = false;
}

}  // namespace Tavrel
