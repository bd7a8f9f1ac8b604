/*
 * Copies video descriptions and keeps the display matrix in step with the flag that says whether
 * there is one.
 */
#include "mox/props/CVideoProperties.h"

#include <algorithm>

namespace Quillmarsh::Mox {

CVideoProperties::CVideoProperties(const CVideoProperties* other) noexcept : CMediaProperties(kType, other) {
  if (other) v_ = other->v_;
}

bool CVideoProperties::GetDisplayMatrix(int32_t matrix[9]) const noexcept {
  // Without a matrix the caller's array is left as it was.
  if (!v_.hasDisplayMatrix) return false;
  std::copy(v_.displayMatrix.begin(), v_.displayMatrix.end(), matrix);
  return true;
}

DisplayOrientation CVideoProperties::GetDisplayOrientation() const noexcept {
  DisplayOrientation orientation;
  if (v_.hasDisplayMatrix) DisplayOrientation::FromMatrix(v_.displayMatrix.data(), orientation);
  return orientation;
}

void CVideoProperties::SetDisplayMatrix(const int32_t matrix[9]) noexcept {
  // Null clears the numbers as well as the flag, so no old matrix lingers in later copies.
  v_.hasDisplayMatrix = matrix != nullptr;
  if (matrix)
    std::copy(matrix, matrix + 9, v_.displayMatrix.begin());
  else
    v_.displayMatrix.fill(0);
}

}  // namespace Quillmarsh::Mox
