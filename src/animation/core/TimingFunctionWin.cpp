/*
 * Answers the curve's four control points by index: two fixed ends around the stored pair, which
 * Evaluate reads as 1 and 2.
 */
#include "animation/core/TimingFunctionWin.h"

#include "core/object/DAssert.h"

namespace DesktopAnimation {

Zell::DPoint TimingFunctionWin::ControlPoint(std::int64_t index) const {
  switch (index) {
    case 0: return Zell::DPoint(0.0, 0.0);
    case 1: return first_;
    case 2: return second_;
    case 3: return Zell::DPoint(1.0, 1.0);
    default: Zell::DBreak(); return Zell::DPoint(0.0, 0.0);
  }
}

}  // namespace DesktopAnimation
