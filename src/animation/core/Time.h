#pragma once
// The animation clock: seconds on the process's steady clock. Every begin time, frame time and
// duration of the animation library is on this clock, and the player and the shell read it too.
// Any thread.

namespace DesktopAnimation {

class Time {
 public:
  Time() = delete;

  // Seconds since an arbitrary fixed point; only differences between readings mean anything.
  static double Now();
};

}  // namespace DesktopAnimation
