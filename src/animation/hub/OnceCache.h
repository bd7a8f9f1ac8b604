#pragma once
// One process-wide object, made on first use under std::call_once and never released. A failed
// making leaves it absent, so the next call tries again; concurrent first calls make it once.

#include <mutex>

#include "animation/hub/ComPtr.h"

template <typename T>
class OnceCache {
 public:
  // Puts a new reference to the object into the holder, making it with `make` (which returns a
  // ComPtr<T>, empty on failure) when it does not exist yet. On failure the holder is untouched.
  template <typename Make>
  bool Get(ComPtr<T>& holder, Make make) {
    try {
      std::call_once(once_, [&] {
        ComPtr<T> made = make();
        // Leaving call_once by an exception keeps the flag unset, which is what lets a failure retry.
        if (!made) throw Failed{};
        item_ = made.Detach();
      });
    } catch (const Failed&) {
      return false;
    }
    holder = item_;
    return true;
  }

 private:
  struct Failed {};
  std::once_flag once_;
  T* item_ = nullptr;  // written once inside call_once, which orders it before every later read
};
