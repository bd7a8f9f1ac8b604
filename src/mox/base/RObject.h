#pragma once
// Holder of one reference to a library object. Built from a returned pointer it adopts that
// reference; copies add one; destruction releases. operator& empties the holder and gives the slot
// for an out-parameter, which then hands the holder the one reference it writes there.
// Not thread-safe itself (hold one per thread); the object it holds may be shared.

#include <memory>
#include <utility>

#include "mox/base/CObject.h"

namespace Quillmarsh::Mox {

template <class T>
class RObject {
 public:
  RObject() noexcept = default;
  explicit RObject(T* adopt) noexcept : p_(adopt) {}
  ~RObject() { SafeRelease(); }

  RObject(const RObject& other) noexcept : p_(AddRef(other.p_)) {}
  RObject(RObject&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  RObject& operator=(const RObject& other) noexcept {
    if (this != std::addressof(other)) SafeAcquire(other.p_);
    return *this;
  }
  RObject& operator=(RObject&& other) noexcept {
    if (this != std::addressof(other)) {
      SafeRelease();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }

  // Holds p with a reference of its own (the caller keeps its reference).
  void SafeAcquire(T* p) noexcept {
    AddRef(p);
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  // Holds p, taking over the caller's reference.
  void Adopt(T* p) noexcept {
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  void SafeRelease() noexcept {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }
  // Gives up the reference without releasing it.
  T* Detach() noexcept { return std::exchange(p_, nullptr); }

  T** operator&() noexcept {
    SafeRelease();
    return &p_;
  }

  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  T* get() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // A holder of the same object as U, with a reference of its own, when the object's tag says it is
  // a U; otherwise an empty holder.
  template <class U>
  RObject<U> TypeCast() const noexcept {
    if (!p_ || !p_->IsType(U::kType)) return RObject<U>();
    U* u = dynamic_cast<U*>(static_cast<CObject*>(p_));
    return RObject<U>(AddRef(u));
  }

 private:
  T* p_ = nullptr;
};

}  // namespace Quillmarsh::Mox
