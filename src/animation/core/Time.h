#pragma once
// The animation clock: seconds on the process's steady clock. Every begin time, frame time and
// duration of the animation library is on this clock, and the player and the shell read it too.
// Tests may stand a set time in for the steady clock, so that code timed by it runs without
// waiting. Any thread.

namespace DesktopAnimation {

class Time {
 public:
  Time() = delete;

  // Seconds since an arbitrary fixed point; only differences between readings mean anything. While
  // a test time is set, that time.
  static double Now();

  // For tests: Now() returns these seconds from now on, until the next set or the release.
  static void SetTestTime(double seconds);
  // Now() reads the steady clock again.
  static void ReleaseTestTime();
};

// For tests: holds the animation clock at a set time for its lifetime, moved on only by Advance;
// the steady clock returns when it ends.
class TestClock {
 public:
  explicit TestClock(double start) : now_(start) { Time::SetTestTime(now_); }
  ~TestClock() { Time::ReleaseTestTime(); }
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  void Advance(double seconds) {
    now_ += seconds;
    Time::SetTestTime(now_);
  }
  double Now() const { return now_; }

 private:
  double now_;
};

}  // namespace DesktopAnimation
