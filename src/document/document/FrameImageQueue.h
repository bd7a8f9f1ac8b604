#pragma once
// The pending frame-image requests of one document, oldest first, under their own mutex. A request
// whose key is already pending only gives that request its newer time, so a quick series of trim
// changes decodes just the newest time still waiting. Any thread.

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>

struct FrameImageRequest {
  std::string key;    // the requester: a presentation's frame-image key or a chapter's "UUID"
  int64_t time = -1;  // in the video track's time scale; -1 when unset
};

class FrameImageQueue {
 public:
  // Replaces the time of the first pending request with an equal key; otherwise appends the request
  // and calls wake while the mutex is still held, so the worker's count of wake-ups matches the list.
  void Queue(FrameImageRequest request, const std::function<void()>& wake);
  // The oldest request, removed from the list; nothing when the list is empty.
  std::optional<FrameImageRequest> TakeFront();
  size_t Count() const;

 private:
  mutable std::mutex mutex_;
  std::list<FrameImageRequest> requests_;  // guarded by mutex_
  size_t count_ = 0;                       // guarded by mutex_
};
