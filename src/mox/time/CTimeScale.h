#pragma once
// A time scale of N units per second, converting between its units, ticks (100 ns) and seconds.
// A value type, safe to copy and use on any thread. A scale of 0 or less converts everything to 0.
// ToTicks rounds up and FromTicks rounds down, so FromTicks(ToTicks(u)) == u for every scale up to
// kTicksPerSecond; FromSeconds rounds to nearest. Results saturate instead of overflowing, and
// INT64_MIN / INT64_MAX (e.g. "no trim out point") pass every conversion unchanged.

#include <cstdint>

namespace Quillmarsh::Mox {

inline constexpr int64_t kTicksPerSecond = 10'000'000;

class CTimeScale {
 public:
  // The default scale is ticks, so FromSeconds gives ticks.
  CTimeScale() noexcept = default;
  explicit CTimeScale(long long unitsPerSecond) noexcept : scale_(unitsPerSecond) {}

  long long GetTimeScale() const noexcept { return scale_; }

  int64_t ToTicks(int64_t units) const noexcept;
  int64_t FromTicks(int64_t ticks) const noexcept;
  double ToSeconds(int64_t units) const noexcept;
  // NaN gives 0; values beyond the 64-bit range saturate.
  int64_t FromSeconds(double seconds) const noexcept;
  // Re-expresses a value of this scale in another (rounding down), with the same saturation rules.
  int64_t ToScale(int64_t units, long long otherScale) const noexcept;

  // value * num / den in 128 bits; rounds up when roundUp, else down; saturates; den <= 0 gives 0.
  static int64_t Rescale(int64_t value, int64_t num, int64_t den, bool roundUp) noexcept;

 protected:
  long long scale_ = kTicksPerSecond;
};

}  // namespace Quillmarsh::Mox
