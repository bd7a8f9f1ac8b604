#pragma once
// Small numeric helpers shared by the toolkit's image code. Any thread.

namespace Core::Math {

// True when target - delta <= value <= target + delta (both ends included); false for NaN.
constexpr bool IsInDelta(double value, double target, double delta) {
  return target - delta <= value && value <= target + delta;
}

// The value limited to [low, high]; a NaN value comes back unchanged.
constexpr double Clamp(double value, double low, double high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

}  // namespace Core::Math
