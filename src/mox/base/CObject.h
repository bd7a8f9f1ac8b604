#pragma once
// Base of every library object: an atomic reference count, a four-character type tag and a monitor.
// A new object starts with one reference owned by its creator; the last Release destroys it on
// whatever thread makes that call. Objects are allocated with the class allocator, which returns null
// instead of throwing and aligns every object to 64 bytes. Any thread may call any method.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "mox/base/FourCC.h"
#include "mox/base/Status.h"

namespace Quillmarsh::Mox {

class CObject {
 public:
  static constexpr uint32_t kType = FourCC("obj ");
  static constexpr std::size_t kAlignment = 64;

  // A failed allocation gives null and the new-expression then skips the constructor.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;
  static void* operator new[](std::size_t) = delete;
  static void operator delete[](void*) = delete;

  explicit CObject(uint32_t type = kType) noexcept;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  // Both return the count after the change (for tests and logs only).
  int32_t Acquire() const noexcept;
  int32_t Release() const noexcept;
  int32_t GetReferenceCount() const noexcept;

  // The most-derived tag, as passed to the constructor.
  uint32_t GetType() const noexcept { return type_; }
  // True for the object's own tag and for the tags of the bases a caller may cast to.
  virtual bool IsType(uint32_t type) const noexcept;

  // A recursive monitor, made on the first Enter so that small objects stay small. Exit, Wait,
  // Notify and NotifyAll need the calling thread to be inside (else kErrWrongState). Wait leaves the
  // monitor completely, waits for a notification or the time-out (milliseconds, negative = none;
  // kErrTimedOut), then enters again as deeply as before. Like every monitor it may wake spuriously.
  Status Enter() const noexcept;
  Status Exit() const noexcept;
  Status Wait(int64_t timeoutMs = -1) const noexcept;
  Status Notify() const noexcept;
  Status NotifyAll() const noexcept;

 protected:
  virtual ~CObject();

 private:
  struct Monitor;
  Monitor* GetMonitor() const noexcept;

  mutable std::atomic<int32_t> refs_{1};
  uint32_t type_;
  mutable std::atomic<Monitor*> monitor_{nullptr};
};

// Adds a reference when p is not null and returns p: for getters that hand out a held object.
template <class T>
T* AddRef(T* p) noexcept {
  if (p) p->Acquire();
  return p;
}

}  // namespace Quillmarsh::Mox
