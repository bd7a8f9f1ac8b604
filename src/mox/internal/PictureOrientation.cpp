#include "mox/internal/PictureOrientation.h"

#include <algorithm>
#include <cstring>

namespace Quillmarsh::Mox::Av {

namespace {
// Pictures are walked in tiles, so that a quarter turn reads the stored rows a few lines at a time.
constexpr int kTile = 32;
}  // namespace

void OrientPixels(const uint8_t* stored, int storedStride, int width, int height, const DisplayOrientation& o,
                  uint8_t* shown, int shownStride) {
  const int shownWidth = o.SwapsSides() ? height : width;
  const int shownHeight = o.SwapsSides() ? width : height;
  // The stored point (p, q) shows at (a p + c q, b p + d q) less the least of that over the picture; the
  // inverse of the orthogonal matrix is its transpose.
  const int minX = std::min(0, o.a * (width - 1)) + std::min(0, o.c * (height - 1));
  const int minY = std::min(0, o.b * (width - 1)) + std::min(0, o.d * (height - 1));
  for (int top = 0; top < shownHeight; top += kTile) {
    for (int left = 0; left < shownWidth; left += kTile) {
      const int bottom = std::min(top + kTile, shownHeight), right = std::min(left + kTile, shownWidth);
      for (int y = top; y < bottom; ++y) {
        uint8_t* row = shown + size_t(y) * size_t(shownStride);
        for (int x = left; x < right; ++x) {
          const int sx = x + minX, sy = y + minY;
          const int p = o.a * sx + o.b * sy, q = o.c * sx + o.d * sy;
          std::memcpy(row + size_t(x) * 4, stored + size_t(q) * size_t(storedStride) + size_t(p) * 4, 4);
        }
      }
    }
  }
}

}  // namespace Quillmarsh::Mox::Av
