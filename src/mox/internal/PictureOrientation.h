// Internal to the media layer, not part of its interface.
// Turns and mirrors pictures of four-byte pixels (BGRA) as a display orientation shows them.
#pragma once

#include <cstdint>

#include "mox/base/DisplayOrientation.h"

namespace Quillmarsh::Mox::Av {

// The shown picture of a stored one of width x height pixels: width x height again, or height x width
// for a quarter turn. Rows are stride bytes apart in each.
void OrientPixels(const uint8_t* stored, int storedStride, int width, int height, const DisplayOrientation& orientation,
                  uint8_t* shown, int shownStride);

}  // namespace Quillmarsh::Mox::Av
