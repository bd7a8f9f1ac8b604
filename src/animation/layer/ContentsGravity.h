#pragma once
// How a layer places its contents image in its frame: at its own size against an edge, a corner or
// the centre, stretched to fill the frame (the default), or scaled uniformly to fit or to fill it.

#include <cstdint>

namespace DesktopAnimation {

enum class ContentsGravity : std::int32_t {
  Center = 0,
  Top = 1,
  Bottom = 2,
  Left = 3,
  Right = 4,
  TopLeft = 5,
  TopRight = 6,
  BottomLeft = 7,
  BottomRight = 8,
  Stretch = 9,
  AspectFit = 10,
  AspectFill = 11,
};

}  // namespace DesktopAnimation
