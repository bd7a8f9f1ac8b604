#include "mox/internal/BufferPool.h"

#include "mox/internal/PictureMemory.h"

namespace Quillmarsh::Mox::Av {

namespace {
size_t Rounded(size_t size) { return (size + 63) / 64 * 64 + 64; }
}  // namespace

BufferPool::~BufferPool() {
  for (void* p : free_) FreePictureMemory(p, Rounded(size_));
}

std::shared_ptr<void> BufferPool::Get(size_t size) {
  void* p = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (size != size_) {
      for (void* q : free_) FreePictureMemory(q, Rounded(size_));
      free_.clear();
      size_ = size;
    }
    if (!free_.empty()) {
      p = free_.back();
      free_.pop_back();
    }
  }
  if (!p) p = AllocatePictureMemory(Rounded(size));
  if (!p) return nullptr;
  std::weak_ptr<BufferPool> weak = weak_from_this();
  try {
    return std::shared_ptr<void>(p, [weak, size](void* q) {
      if (auto pool = weak.lock())
        pool->Put(q, size);
      else
        FreePictureMemory(q, Rounded(size));
    });
  } catch (...) {
    return nullptr;  // the deleter has run
  }
}

void BufferPool::Put(void* p, size_t size) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (size == size_ && free_.size() < kMaxFree) {
      free_.push_back(p);
      return;
    }
  }
  FreePictureMemory(p, Rounded(size));
}

}  // namespace Quillmarsh::Mox::Av
