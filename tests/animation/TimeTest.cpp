#include <gtest/gtest.h>

#include <chrono>

#include "animation/core/Time.h"

namespace {

using DesktopAnimation::TestClock;
using DesktopAnimation::Time;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The player and the shell compare their own readings with frame times, so the clock must be the
// steady clock in seconds.
TEST(TimeTest, NowReadsTheSteadyClockInSeconds) {
  const double before = SteadySeconds();
  const double now = Time::Now();
  const double after = SteadySeconds();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST(TimeTest, ATestClockHoldsTheTimeUntilAdvancedAndGivesTheSteadyClockBack) {
  {
    TestClock clock(5.0);
    EXPECT_EQ(Time::Now(), 5.0);
    EXPECT_EQ(Time::Now(), 5.0) << "a set time does not run on";
    clock.Advance(0.25);
    EXPECT_EQ(Time::Now(), 5.25);
    EXPECT_EQ(clock.Now(), 5.25);
  }
  const double before = SteadySeconds();
  const double now = Time::Now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, SteadySeconds());
}

}  // namespace
