#pragma once
// The holder of one reference to a graphics object. Taking its address for an output parameter first
// releases what it holds; assigning takes a reference on the new pointer and releases the old one;
// destruction releases. Not thread-safe itself: one holder belongs to one thread at a time.

#include <memory>
#include <utility>

#include "animation/hub/IUnknown.h"

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a reference of its own on the pointer.
  ComPtr(T* pointer) : pointer_(pointer) {
    if (pointer_) pointer_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ~ComPtr() { Unset(); }

  ComPtr& operator=(T* pointer) {
    if (pointer) pointer->AddRef();
    Unset();
    pointer_ = pointer;
    return *this;
  }
  ComPtr& operator=(const ComPtr& other) { return *this = other.pointer_; }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != std::addressof(other)) {
      Unset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }

  // Adopts a reference the caller already owns (a new object's first reference).
  static ComPtr Adopt(T* pointer) {
    ComPtr holder;
    holder.pointer_ = pointer;
    return holder;
  }

  // For an output parameter: releases what is held and gives the empty slot.
  T** operator&() {
    Unset();
    return &pointer_;
  }
  // The slot as the untyped output of QueryInterface.
  void** VoidSlot() { return reinterpret_cast<void**>(&*this); }

  void Unset() {
    if (T* old = std::exchange(pointer_, nullptr)) old->Release();
  }
  // Empties the holder, then asks the other object for T.
  template <typename U>
  HRESULT QI(U* other) {
    Unset();
    if (!other) return E_INVALIDARG;
    return other->QueryInterface(IID(), VoidSlot());
  }
  // Hands the reference to the caller and empties the holder.
  T* Detach() { return std::exchange(pointer_, nullptr); }

  static constexpr const GUID& IID() { return T::kIid; }
  IUnknown* Punk() const { return pointer_; }
  T* Get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  T& operator*() const { return *pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

// Releases the pointer, if any, and sets it to null.
template <typename T>
void SafeRelease(T*& pointer) {
  if (pointer) {
    pointer->Release();
    pointer = nullptr;
  }
}
