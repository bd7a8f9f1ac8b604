/*
 * Takes one member out of a completion group, asserting that an earlier Retain matches.
 */
#include "animation/core/ActionShare.h"

#include "core/object/DAssert.h"

namespace DesktopAnimation {

void ActionShare::Release() {
  --counter_;
  Zell::DAssert(counter_ >= 0);
}

}  // namespace DesktopAnimation
