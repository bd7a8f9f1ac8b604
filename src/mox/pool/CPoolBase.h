#pragma once
// Base of the object pools: a library object whose monitor guards the pool, and the bound on how many
// objects the pool lets exist at once (idle in the pool plus handed out). Producers that take from a
// full pool wait on the monitor until an object comes back, at most the wait time; then they answer
// kNotYetAvailable, so a consumer that holds every object slows its producer instead of growing memory.

#include <cstdint>

#include "mox/base/CObject.h"

namespace Quillmarsh::Mox {

class CPoolBase : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("pool");
  static constexpr int32_t kUnbounded = INT32_MAX;
  static constexpr int64_t kDefaultWaitMs = 2000;

  explicit CPoolBase(uint32_t type = kType) noexcept : CObject(type) {}

  // The most objects in existence through this pool; at least 1. kUnbounded (the default) never waits.
  Status SetLimit(int32_t limit) noexcept {
    if (limit < 1) return kErrInvalidArg;
    Enter();
    limit_ = limit;
    NotifyAll();
    return Exit();
  }
  int32_t GetLimit() const noexcept { return limit_; }
  // How long a take from a full pool waits for a returned object (milliseconds, at least 0).
  Status SetWaitTime(int64_t milliseconds) noexcept {
    if (milliseconds < 0) return kErrInvalidArg;
    waitMs_ = milliseconds;
    return kOK;
  }
  int64_t GetWaitTime() const noexcept { return waitMs_; }
  // Objects handed out and not yet returned.
  int32_t GetOutstandingCount() const noexcept {
    Enter();
    const int32_t n = outstanding_;
    Exit();
    return n;
  }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CPoolBase() override = default;

  // Guarded by the monitor.
  int32_t limit_ = kUnbounded;
  int32_t outstanding_ = 0;
  int64_t waitMs_ = kDefaultWaitMs;
};

}  // namespace Quillmarsh::Mox
