#pragma once
// Conversions from the model's doubles to the media layer's integers. Picture geometry and rates are
// doubles in the model and any value can arrive from a file or a user; a plain cast of NaN or of a
// value outside the target range is undefined behaviour, so these saturate instead. Any thread.

#include <cmath>
#include <cstdint>
#include <limits>

// Truncated toward zero; NaN gives 0, values beyond the range give its nearest end.
inline int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}
