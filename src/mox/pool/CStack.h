#pragma once
// A stack of object references: capacity 30 at first and doubled whenever a push finds it full; the
// top index is -1 while empty. Pushing adds a reference, popping hands the stack's reference to the
// caller, destruction releases every stored object from the bottom up. Not locked: its pool guards it.

#include <cstdint>
#include <new>

#include "mox/base/CObject.h"

namespace Quillmarsh::Mox {

template <class T>
class CStack {
 public:
  static constexpr int32_t kInitialCapacity = 30;

  CStack() noexcept : entries_(new (std::nothrow) T*[kInitialCapacity]()) {
    capacity_ = entries_ ? kInitialCapacity : 0;
  }
  ~CStack() {
    Clear();
    delete[] entries_;
  }
  CStack(const CStack&) = delete;
  CStack& operator=(const CStack&) = delete;

  int32_t GetCapacity() const noexcept { return capacity_; }
  int32_t GetTop() const noexcept { return top_; }
  int32_t GetCount() const noexcept { return top_ + 1; }
  bool IsEmpty() const noexcept { return top_ < 0; }
  // The stored object at index (0 = bottom), borrowed; null outside 0..top.
  T* At(int32_t index) const noexcept { return index >= 0 && index <= top_ ? entries_[index] : nullptr; }

  // Stores object on top with a reference of its own; false (nothing stored) when growing fails.
  bool Push(T* object) noexcept {
    if (!object) return false;
    if (top_ + 1 >= capacity_ && !Grow()) return false;
    object->Acquire();
    entries_[++top_] = object;
    return true;
  }
  // The top object with the stack's reference, or null when empty.
  T* Pop() noexcept {
    if (top_ < 0) return nullptr;
    T* object = entries_[top_];
    entries_[top_--] = nullptr;
    return object;
  }
  // Takes the object at index out, keeping the order of the others; the caller gets its reference.
  T* RemoveAt(int32_t index) noexcept {
    if (index < 0 || index > top_) return nullptr;
    T* object = entries_[index];
    for (int32_t i = index; i < top_; ++i) entries_[i] = entries_[i + 1];
    entries_[top_--] = nullptr;
    return object;
  }
  void Clear() noexcept {
    for (int32_t i = 0; i <= top_; ++i) {
      if (entries_[i]) entries_[i]->Release();
      entries_[i] = nullptr;
    }
    top_ = -1;
  }

 private:
  // Twice the capacity: a new array of null entries, entries 0..top copied in order, the old freed.
  bool Grow() noexcept {
    const int32_t capacity = capacity_ > 0 ? capacity_ * 2 : kInitialCapacity;
    T** entries = new (std::nothrow) T*[capacity]();
    if (!entries) return false;
    for (int32_t i = 0; i <= top_; ++i) entries[i] = entries_[i];
    delete[] entries_;
    entries_ = entries;
    capacity_ = capacity;
    return true;
  }

  int32_t capacity_ = 0;
  int32_t top_ = -1;
  T** entries_ = nullptr;
};

}  // namespace Quillmarsh::Mox
