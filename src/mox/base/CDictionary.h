#pragma once
// An ordered list of key and value objects with one count, indexed from 0. Each element comes back
// with one added reference; an index past the end gives null, and an entry may lack its key or its
// value (callers skip it). Filled by its maker, then read-only; reads are then safe from any thread.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "mox/base/CObject.h"

namespace Quillmarsh::Mox {

template <class K, class V>
class CDictionary : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("dict");

  CDictionary() noexcept : CObject(kType) {}

  int32_t GetCount() const noexcept { return count_; }
  K* GetKeyAt(int32_t i) const noexcept { return InRange(i) ? AddRef(entries_[i].key) : nullptr; }
  V* GetValueAt(int32_t i) const noexcept { return InRange(i) ? AddRef(entries_[i].value) : nullptr; }

  // Appends one entry; the dictionary takes references of its own (the arguments are borrowed).
  Status Add(K* key, V* value) noexcept {
    if (count_ == capacity_) {
      const int32_t capacity = capacity_ ? capacity_ * 2 : 8;
      void* grown = std::realloc(entries_, sizeof(Entry) * std::size_t(capacity));
      if (!grown) return kErrOutOfMemory;
      entries_ = static_cast<Entry*>(grown);
      capacity_ = capacity;
    }
    entries_[count_++] = Entry{AddRef(key), AddRef(value)};
    return kOK;
  }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CDictionary() override {
    for (int32_t i = 0; i < count_; ++i) {
      if (entries_[i].key) entries_[i].key->Release();
      if (entries_[i].value) entries_[i].value->Release();
    }
    std::free(entries_);
  }

 private:
  struct Entry {
    K* key;
    V* value;
  };
  bool InRange(int32_t i) const noexcept { return i >= 0 && i < count_; }

  Entry* entries_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace Quillmarsh::Mox
