// Internal to the media layer, not part of its interface.
// Recycles equal-sized, 64-byte aligned buffers for decoded pictures and audio, so that steady decoding
// does not page-fault a fresh allocation per frame. Keeps at most kMaxFree idle buffers. Any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Quillmarsh::Mox::Av {

class BufferPool : public std::enable_shared_from_this<BufferPool> {
public:
  static constexpr size_t kMaxFree = 8;
  ~BufferPool();
  // A buffer of at least size bytes (plus SIMD slack) whose last owner returns it here; null on failure.
  std::shared_ptr<void> Get(size_t size);

private:
  void Put(void* p, size_t size);
  std::mutex mutex_;
  std::vector<void*> free_;  // guarded by mutex_
  size_t size_ = 0;          // guarded by mutex_
};

}  // namespace Quillmarsh::Mox::Av
