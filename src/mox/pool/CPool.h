#pragma once
// A pool of reusable library objects of one kind over a CStack of idle objects, guarded by the pool's
// monitor. Return puts an object back (with a reference of its own) and wakes every waiting taker;
// Take hands out an idle object that suits the request or reserves room for a new one, waiting while
// the pool is at its limit. Any thread.

#include <chrono>

#include "mox/pool/CPoolBase.h"
#include "mox/pool/CStack.h"

namespace Quillmarsh::Mox {

template <class T>
class CPool : public CPoolBase {
 public:
  explicit CPool(uint32_t type = kType) noexcept : CPoolBase(type) {}

  // Puts object back on the idle stack: enter the monitor, push with an added reference (growing the
  // stack when full), wake all waiters, and give what leaving the monitor gives.
  virtual Status Return(T* object) {
    if (!object) return kErrInvalidArg;
    Enter();
    if (stack_.Push(object) && outstanding_ > 0) --outstanding_;
    NotifyAll();
    return Exit();
  }
  // Readies an idle object for its next user; 0 when it may be reused.
  virtual Status Recycle(T* object) = 0;

  // An idle object that fits (+1 in out), or out null with room reserved for one new object the caller
  // makes (it calls Unreserve when that fails). Idle objects that do not fit are let go when room is
  // needed. kNotYetAvailable when the pool stayed full for the wait time.
  template <class Fits>
  Status Take(Fits&& fits, T*& out) noexcept {
    out = nullptr;
    Enter();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs_);
    Status status = kOK;
    for (;;) {
      for (int32_t i = stack_.GetTop(); i >= 0; --i) {
        T* idle = stack_.At(i);
        if (fits(idle) && Recycle(idle) == kOK) {
          out = stack_.RemoveAt(i);
          ++outstanding_;
          Exit();
          return kOK;
        }
      }
      // Make room by letting go of the oldest idle objects, which do not fit this request.
      while (outstanding_ + stack_.GetCount() >= limit_ && !stack_.IsEmpty()) {
        if (T* old = stack_.RemoveAt(0)) old->Release();
      }
      if (outstanding_ < limit_) {
        ++outstanding_;
        break;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        status = kNotYetAvailable;
        break;
      }
      Wait(left.count());
    }
    Exit();
    return status;
  }
  // Gives back the room Take reserved for an object that could not be made.
  void Unreserve() noexcept {
    Enter();
    if (outstanding_ > 0) --outstanding_;
    NotifyAll();
    Exit();
  }
  // Forgets an object that was handed out and will not come back.
  void Forget() noexcept { Unreserve(); }

  // The idle objects (read under the monitor or when no other thread uses the pool).
  const CStack<T>& GetStack() const noexcept { return stack_; }
  int32_t GetIdleCount() const noexcept {
    Enter();
    const int32_t n = stack_.GetCount();
    Exit();
    return n;
  }

 protected:
  ~CPool() override = default;

  CStack<T> stack_;  // guarded by the monitor
};

}  // namespace Quillmarsh::Mox
