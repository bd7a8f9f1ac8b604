#pragma once
// Conversions from the model's doubles to the media layer's integers. Picture geometry and rates are
// doubles in the model and any value can arrive from a file or a user; a plain cast of NaN or of a
// value outside the target range is undefined behaviour, so these saturate instead. Any thread.

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/values/DThickness.h"
#include "mox/base/Rectangle32.h"

// Truncated toward zero; NaN gives 0, values beyond the range give its nearest end.
inline int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

// The same for 64 bits (sample counts, durations).
inline int64_t TruncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value <= double(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
  if (value >= double(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(value);
}

// A clean aperture's insets in whole pixels, each truncated as above.
inline Quillmarsh::Mox::Rectangle32 TruncatedInsets(const Zell::DThickness& insets) {
  Quillmarsh::Mox::Rectangle32 result;
  result.top = TruncateToInt32(insets.top);
  result.bottom = TruncateToInt32(insets.bottom);
  result.left = TruncateToInt32(insets.left);
  result.right = TruncateToInt32(insets.right);
  return result;
}
