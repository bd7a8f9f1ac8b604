#pragma once
// One key event as the key tracker sees it: the virtual-key code of the key and the modifier bits
// held with it. UI thread only.

#include <cstdint>

namespace Tavrel {

struct KeyImpulse {
  // The modifier bits of an impulse.
  static constexpr std::int32_t kAlt = 1;
  static constexpr std::int32_t kControl = 2;
  static constexpr std::int32_t kShift = 4;
  static constexpr std::int32_t kWindows = 8;

  std::int32_t Key = 0;        // virtual-key code
  std::int32_t Modifiers = 0;  // kAlt, kControl, kShift, kWindows
};

}  // namespace Tavrel
