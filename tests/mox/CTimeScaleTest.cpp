/*
 * Converts between units of a time scale, seconds and ticks of 10,000,000 a second, and checks the
 * rounding and the limits. Ticks are rounded up and units down, a pairing that the round-trip
 * suite relies on to get each unit count back. The largest and smallest 64-bit values act as
 * markers that pass through, and results too large to hold stop at them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mox/time/CTimeScale.h"

using namespace Quillmarsh::Mox;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(CTimeScaleTest, ConvertsUnitsToSecondsAndTicks) {
  const CTimeScale audio(48000);
  EXPECT_DOUBLE_EQ(audio.ToSeconds(90000), 1.875);
  EXPECT_EQ(audio.ToTicks(48000), kTicksPerSecond);
  EXPECT_EQ(audio.FromTicks(kTicksPerSecond / 2), 24000);
  EXPECT_EQ(audio.FromSeconds(1.875), 90000);
  EXPECT_EQ(audio.GetTimeScale(), 48000);
}

TEST(CTimeScaleTest, DefaultScaleIsTicks) {
  const CTimeScale ticks;
  EXPECT_EQ(ticks.GetTimeScale(), kTicksPerSecond);
  EXPECT_EQ(ticks.FromSeconds(2.5), 25'000'000);
  EXPECT_EQ(ticks.ToTicks(123), 123);
}

TEST(CTimeScaleTest, ZeroOrNegativeScaleGivesZeroEverywhere) {
  for (long long s : {0LL, -1LL, -48000LL}) {
    const CTimeScale none(s);
    EXPECT_EQ(none.ToTicks(1000), 0);
    EXPECT_EQ(none.FromTicks(1000), 0);
    EXPECT_EQ(none.ToSeconds(1000), 0.0);
    EXPECT_EQ(none.FromSeconds(3.0), 0);
    // An unusable scale takes precedence over the rule that the largest value passes through
    // unchanged.
    EXPECT_EQ(none.ToTicks(kMax), 0);
  }
}

TEST(CTimeScaleTest, ExtremesPassUnchangedAndLargeValuesSaturate) {
  const CTimeScale video(30000);
  EXPECT_EQ(video.ToTicks(kMax), kMax);  // "no trim out point"
  EXPECT_EQ(video.FromTicks(kMax), kMax);
  EXPECT_EQ(video.ToTicks(kMin), kMin);
  // A unit is about 333 ticks here, so half the maximum is far beyond the range once converted.
  EXPECT_EQ(video.ToTicks(kMax / 2), kMax);  // would overflow: saturates
  EXPECT_EQ(video.ToTicks(kMin / 2), kMin);
  EXPECT_EQ(video.FromSeconds(std::nan("")), 0);
  EXPECT_EQ(video.FromSeconds(1e300), kMax);
  EXPECT_EQ(video.FromSeconds(-INFINITY), kMin);
}

TEST(CTimeScaleTest, RoundsTicksUpAndUnitsDown) {
  const CTimeScale ntsc(30000);
  EXPECT_EQ(ntsc.ToTicks(1), 334);  // 333.33 rounds up
  // 333 ticks are 0.999 of a unit and round down to 0, while 334 are 1.002 and give 1. This is why
  // ToTicks has to round up.
  EXPECT_EQ(ntsc.FromTicks(333), 0);
  EXPECT_EQ(ntsc.FromTicks(334), 1);
  EXPECT_EQ(ntsc.ToTicks(-1), -333);            // up is toward +infinity
  EXPECT_EQ(ntsc.FromTicks(-1), -1);            // down is toward -infinity
  EXPECT_EQ(ntsc.FromSeconds(0.5 / 30000), 1);  // nearest
}

class TimeScaleRoundTrip : public testing::TestWithParam<long long> {};

TEST_P(TimeScaleRoundTrip, FrameTimesSurviveTicksAndBack) {
  const CTimeScale scale(GetParam());
  for (int64_t u : {int64_t(0), int64_t(1), int64_t(7), int64_t(1001), int64_t(-3), int64_t(123456789),
                    int64_t(1) << 32, -(int64_t(1) << 32)}) {
    // Rounding up adds less than one tick, and no scale in the list has units shorter than a tick,
    // so rounding down lands on the original count, negative ones included.
    EXPECT_EQ(scale.FromTicks(scale.ToTicks(u)), u) << "units " << u;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleRoundTrip,
                         testing::Values(1, 24, 25, 600, 2997, 24000, 30000, 44100, 48000, 90000, 96000, 1000000,
                                         9999991, kTicksPerSecond));

}  // namespace
