/*
 * Initialises the base view first, so the focus setting made here wins.
 */
#include "animation/view/AnimViewXp.h"

namespace DesktopAnimation {

void AnimViewXp::Init() {
  DBaseView::Init();
  focusable_ = false;
}

}  // namespace DesktopAnimation
