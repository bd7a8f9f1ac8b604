#include <gtest/gtest.h>

#include <chrono>

#include "animation/core/Time.h"

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The player and the shell compare their own readings with frame times, so the clock must be the
// steady clock in seconds.
TEST(TimeTest, NowReadsTheSteadyClockInSeconds) {
  const double before = SteadySeconds();
  const double now = DesktopAnimation::Time::Now();
  const double after = SteadySeconds();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
