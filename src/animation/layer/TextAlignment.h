#pragma once
// The horizontal alignment of a text layer's text in its content frame.

#include <cstdint>

namespace DesktopAnimation {

enum class TextAlignment : std::int32_t {
  Leading = 0,
  Trailing = 1,
  Center = 2,
  Justified = 3,
};

}  // namespace DesktopAnimation
