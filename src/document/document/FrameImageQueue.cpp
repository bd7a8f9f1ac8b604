#include "document/document/FrameImageQueue.h"

#include <utility>

void FrameImageQueue::Queue(FrameImageRequest request, const std::function<void()>& wake) {
  std::lock_guard lock(mutex_);
  for (auto& pending : requests_) {
    if (pending.key == request.key) {
      pending.time = request.time;
      return;  // already signalled when it was appended
    }
  }
  requests_.push_back(std::move(request));
  ++count_;
  if (wake) wake();
}

std::optional<FrameImageRequest> FrameImageQueue::TakeFront() {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  FrameImageRequest front = std::move(requests_.front());
  requests_.pop_front();
  --count_;
  return front;
}

size_t FrameImageQueue::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}
