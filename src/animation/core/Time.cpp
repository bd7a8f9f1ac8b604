#include "animation/core/Time.h"

#include <chrono>

namespace DesktopAnimation {

double Time::Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace DesktopAnimation
