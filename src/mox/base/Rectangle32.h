#pragma once
// Four signed insets from the picture's edges, in the order top, bottom, left, right (crop and
// clean aperture). Insets, not a size.

#include <cstdint>

namespace Quillmarsh::Mox {

struct Rectangle32 {
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t left = 0;
  int32_t right = 0;

  constexpr bool IsEmpty() const { return top == 0 && bottom == 0 && left == 0 && right == 0; }
  friend constexpr bool operator==(const Rectangle32&, const Rectangle32&) = default;
};

}  // namespace Quillmarsh::Mox
