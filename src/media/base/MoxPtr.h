#pragma once
// The model's holder of one reference to a media-layer object. Acquire adds a reference, Adopt takes
// one over, copies add one, destruction releases; operator& empties the holder and gives the slot for
// an out-parameter. One thread at a time per holder; the object it holds may be shared.

#include <memory>
#include <utility>

#include "mox/base/CObject.h"

template <class T>
class MoxPtr {
 public:
  MoxPtr() noexcept = default;
  MoxPtr(const MoxPtr& other) noexcept : p_(Quillmarsh::Mox::AddRef(other.p_)) {}
  MoxPtr(MoxPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~MoxPtr() { Release(); }

  MoxPtr& operator=(const MoxPtr& other) noexcept {
    Acquire(other.p_);
    return *this;
  }
  MoxPtr& operator=(MoxPtr&& other) noexcept {
    if (this != std::addressof(other)) Adopt(std::exchange(other.p_, nullptr));
    return *this;
  }

  // A holder that takes over the one reference of a returned object.
  static MoxPtr FromReturned(T* p) noexcept {
    MoxPtr holder;
    holder.p_ = p;
    return holder;
  }
  // A new object made with the library allocator, adopted; empty when the allocation fails.
  template <class... Args>
  static MoxPtr Create(Args&&... args) noexcept {
    return FromReturned(new T(std::forward<Args>(args)...));
  }

  // Holds p with a reference of its own; the caller keeps its reference.
  void Acquire(T* p) noexcept {
    Quillmarsh::Mox::AddRef(p);
    if (T* old = std::exchange(p_, p)) old->Release();
  }
  // Holds p, taking over the caller's reference.
  void Adopt(T* p) noexcept {
    if (T* old = std::exchange(p_, p)) old->Release();
  }
  void Release() noexcept {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }
  // Gives the reference up without releasing it.
  T* Detach() noexcept { return std::exchange(p_, nullptr); }

  // A holder of the same object as a U, with a reference of its own, when its type tag says it is
  // one; otherwise an empty holder.
  template <class U>
  MoxPtr<U> TypeCast() const noexcept {
    MoxPtr<U> result;
    if (p_ && p_->IsType(U::kType)) {
      if (U* u = dynamic_cast<U*>(static_cast<Quillmarsh::Mox::CObject*>(p_))) result.Acquire(u);
    }
    return result;
  }

  T** operator&() noexcept {
    Release();
    return &p_;
  }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};
