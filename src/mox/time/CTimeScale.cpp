/*
 * Converts counts between time scales in whole numbers, using floating point only for seconds.
 * ToTicks, FromTicks and ToScale all hand their work to Rescale and differ in the factors and the
 * rounding direction. Rescale multiplies in 128 bits before dividing, so no precision is lost on
 * the way.
 */
#include "mox/time/CTimeScale.h"

#include <cmath>
#include <limits>

namespace Quillmarsh::Mox {

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
}  // namespace

int64_t CTimeScale::Rescale(int64_t value, int64_t num, int64_t den, bool roundUp) noexcept {
  if (den <= 0 || num < 0) return 0;
  // Tested before the multiplication, since scaling would turn these marks into ordinary times.
  if (value == kMax || value == kMin) return value;
  const __int128 product = static_cast<__int128>(value) * num;
  __int128 q = product / den;
  const __int128 r = product % den;
  // C++ division truncates toward zero: adjust to floor or ceiling.
  if (r != 0) {
    // The remainder has the sign of the product: 7 / 2 rounds up from 3 to 4, and -7 / 2 rounds
    // down from -3 to -4.
    if (roundUp && r > 0) ++q;
    if (!roundUp && r < 0) --q;
  }
  if (q > kMax) return kMax;
  if (q < kMin) return kMin;
  return static_cast<int64_t>(q);
}

int64_t CTimeScale::ToTicks(int64_t units) const noexcept {
  if (scale_ <= 0) return 0;
  // Rounding up keeps the round trip: unit 1 at scale 30 gives 333334 ticks, which FromTicks
  // returns to 1, while 333333 would give 0.
  return Rescale(units, kTicksPerSecond, scale_, true);
}

int64_t CTimeScale::FromTicks(int64_t ticks) const noexcept {
  if (scale_ <= 0) return 0;
  return Rescale(ticks, scale_, kTicksPerSecond, false);
}

double CTimeScale::ToSeconds(int64_t units) const noexcept {
  if (scale_ <= 0) return 0.0;
  return static_cast<double>(units) / static_cast<double>(scale_);
}

int64_t CTimeScale::FromSeconds(double seconds) const noexcept {
  // NaN would pass both range tests below and reach the integer cast, which is undefined for it.
  if (scale_ <= 0 || std::isnan(seconds)) return 0;
  const double units = std::round(seconds * static_cast<double>(scale_));
  // 2^63 is exactly representable; anything at or beyond it saturates.
  if (units >= 9223372036854775808.0) return kMax;
  if (units <= -9223372036854775808.0) return kMin;
  return static_cast<int64_t>(units);
}

int64_t CTimeScale::ToScale(int64_t units, long long otherScale) const noexcept {
  if (scale_ <= 0 || otherScale <= 0) return 0;
  return Rescale(units, otherScale, scale_, false);
}

}  // namespace Quillmarsh::Mox
