#include "mox/internal/BufferPool.h"

#include <cstdlib>

namespace Quillmarsh::Mox::Av {

namespace {
size_t Rounded(size_t size) { return (size + 63) / 64 * 64 + 64; }
}  // namespace

BufferPool::~BufferPool() {
  for (void* p : free_) std::free(p);
}

std::shared_ptr<void> BufferPool::Get(size_t size) {
  void* p = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (size != size_) {
      for (void* q : free_) std::free(q);
      free_.clear();
      size_ = size;
    }
    if (!free_.empty()) {
      p = free_.back();
      free_.pop_back();
    }
  }
  if (!p) p = std::aligned_alloc(64, Rounded(size));
  if (!p) return nullptr;
  std::weak_ptr<BufferPool> weak = weak_from_this();
  try {
    return std::shared_ptr<void>(p, [weak, size](void* q) {
      if (auto pool = weak.lock())
        pool->Put(q, size);
      else
        std::free(q);
    });
  } catch (...) {
    std::free(p);
    return nullptr;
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
  std::free(p);
}

}  // namespace Quillmarsh::Mox::Av
