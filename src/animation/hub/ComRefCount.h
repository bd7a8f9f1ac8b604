#pragma once
// The atomic reference count of one graphics object; a new object starts with the creator's
// reference. The owner deletes itself when Drop returns 0.

#include <atomic>
#include <cstdint>

class ComRefCount {
 public:
  uint32_t Add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Acquire-release, so everything done through the object happens before its deletion.
  uint32_t Drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<uint32_t> count_{1};
};
