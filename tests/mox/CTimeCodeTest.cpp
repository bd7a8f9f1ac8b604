/*
 * Converts frame counts to time code text and back, for plain and drop-frame counting, and checks
 * the times and rates a code derives from its scale and frame duration. The table-driven cases pin
 * exact texts, and a separate sweep over a whole day tests the round trip alone. The remaining
 * tests cover rates that cannot be used, malformed text and negative counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mox/time/CTimeCode.h"

using namespace Quillmarsh::Mox;

namespace {

// The real rate is scale divided by duration, while fps is the whole number of frames counted per
// second: 2997 / 100 is 29.97 frames a second, counted in thirties.
struct TextCase {
  const char* name;
  long long scale, duration;
  int32_t fps;
  bool drop;
  int64_t frames;
  const char* text;
};

class TimeCodeText : public testing::TestWithParam<TextCase> {};

TEST_P(TimeCodeText, FormatsAndParsesBack) {
  const TextCase& c = GetParam();
  CTimeCode tc(c.scale, c.duration, c.fps, c.drop);
  tc.FromFrames(c.frames);
  EXPECT_STREQ(tc.ToString(nullptr, ';'), c.text);
  char buffer[CTimeCode::kStringSize];
  EXPECT_STREQ(tc.ToString(buffer, ';'), c.text);

  // Built without drop-frame on purpose: the mode checked below has to come from the text, where
  // ';' before the frames marks it.
  CTimeCode parsed(c.scale, c.duration, c.fps, false);
  ASSERT_EQ(parsed.FromString(c.text), kOK);
  EXPECT_EQ(parsed.GetTotalFrames(), c.frames);
  EXPECT_EQ(parsed.IsDropFrame(), c.drop);
}

// Drop-frame skips numbers, not frames. At 30, two numbers go at each minute except every tenth,
// so ten minutes hold 10 * 1800 - 9 * 2 = 17982 frames and an hour 6 * 17982 = 107892. At 60, four
// numbers go, so frame 3600 reads 00:01:00;04.
INSTANTIATE_TEST_SUITE_P(Codes, TimeCodeText,
                         testing::Values(TextCase{"PalHour", 2500, 100, 25, false, 90000, "01:00:00:00"},
                                         TextCase{"PalLastFrame", 25, 1, 25, false, 24, "00:00:00:24"},
                                         TextCase{"Film", 24000, 1000, 24, false, 86399, "00:59:59:23"},
                                         TextCase{"NtscNonDrop", 2997, 100, 30, false, 1800, "00:01:00:00"},
                                         TextCase{"DropFirstMinute", 2997, 100, 30, true, 1799, "00:00:59;29"},
                                         TextCase{"DropSkipsTwoNumbers", 2997, 100, 30, true, 1800, "00:01:00;02"},
                                         TextCase{"DropTenthMinuteKeepsThem", 2997, 100, 30, true, 17982,
                                                  "00:10:00;00"},
                                         TextCase{"DropHour", 2997, 100, 30, true, 107892, "01:00:00;00"},
                                         TextCase{"Drop60", 5994, 100, 60, true, 3600, "00:01:00;04"}),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(CTimeCodeTest, DropFrameCountsRoundTripOverADay) {
  CTimeCode tc(30000, 1001, 30, true);
  // A day is 24 * 107892 frames. The step of 997 shares no factor with the minute or ten-minute
  // lengths, so the samples land at changing positions around the skipped numbers.
  for (int64_t n = 0; n < 107892 * 24; n += 997) {
    tc.FromFrames(n);
    CTimeCode back(30000, 1001, 30, true);
    ASSERT_EQ(back.FromString(tc.ToString(nullptr, ';')), kOK) << tc.ToString(nullptr, ';');
    ASSERT_EQ(back.GetTotalFrames(), n);
  }
}

TEST(CTimeCodeTest, DropFrameOnlyAtThirtyAndSixty) {
  // The request for drop-frame is ignored at 25 and 24, without an error.
  EXPECT_FALSE(CTimeCode(2500, 100, 25, true).IsDropFrame());
  EXPECT_FALSE(CTimeCode(24000, 1001, 24, true).IsDropFrame());
  EXPECT_TRUE(CTimeCode(30000, 1001, 30, true).IsDropFrame());
}

TEST(CTimeCodeTest, TimeIsFramesTimesDurationInItsOwnScale) {
  CTimeCode tc(30000, 1001, 30, false);
  tc.FromFrames(30);
  // 30 frames of 1001 units make 30030 units, and at 30000 units a second that is 1.001 seconds,
  // or 10,010,000 ticks.
  EXPECT_EQ(tc.GetTime(), 30030);
  EXPECT_EQ(tc.GetDuration(), 1001);
  EXPECT_EQ(tc.GetModulus(), 30);
  EXPECT_EQ(tc.GetTimeScale(), 30000);
  EXPECT_EQ(tc.ToTicks(tc.GetTime()), 10'010'000);  // a time code is also a time scale
}

TEST(CTimeCodeTest, RateConstructorAndDerivedModulus) {
  const CTimeCode ntsc(29.97, true);
  EXPECT_EQ(ntsc.GetModulus(), 30);
  EXPECT_TRUE(ntsc.IsDropFrame());
  EXPECT_NEAR(double(ntsc.GetTimeScale()) / double(ntsc.GetDuration()), 29.97, 1e-9);
  EXPECT_EQ(CTimeCode(23.976, false).GetModulus(), 24);
  // With a modulus of 0 the code works it out from the rate: 30000 / 1001 is 29.97, which gives
  // 30.
  EXPECT_EQ(CTimeCode(30000, 1001, 0).GetModulus(), 30);
  // A rate that is not a rate gives a usable code instead of a division by zero.
  CTimeCode broken(std::nan(""), false);
  broken.FromFrames(12345);
  // The fallback counts 30 frames a second: 12345 is 411 full seconds, or 6:51, with 15 frames
  // left.
  EXPECT_STREQ(broken.ToString(nullptr, ';'), "00:06:51:15");
  CTimeCode zero(0, 0, 0);
  zero.FromFrames(5);
  // Here the modulus becomes 1, so each frame counts as a full second and 5 frames read as 5
  // seconds.
  EXPECT_EQ(zero.GetModulus(), 1);
  EXPECT_STREQ(zero.ToString(nullptr, ';'), "00:00:05:00");
}

TEST(CTimeCodeTest, RejectsMalformedText) {
  CTimeCode tc(2500, 100, 25);
  // A known count set beforehand shows that a rejected text leaves the code unchanged.
  tc.FromFrames(7);
  // Some entries are just one past their range, such as frame 25 at modulus 25 and hour 24; others
  // have a missing field, trailing text or wrong separators.
  for (const char* bad :
       {"", "01:00:00", "01:00:00:25", "1:60:00:00", "24:00:00:00", "aa:00:00:00", "01:00:00:00x", "01-00-00-00"}) {
    EXPECT_EQ(tc.FromString(bad), kErrInvalidArg) << bad;
  }
  EXPECT_EQ(tc.FromString(nullptr), kErrInvalidArg);
  EXPECT_EQ(tc.GetTotalFrames(), 7);
  CTimeCode drop(30000, 1001, 30, true);
  EXPECT_EQ(drop.FromString("00:01:00;00"), kErrInvalidArg);  // a dropped frame number
}

TEST(CTimeCodeTest, NegativeFrameCounts) {
  CTimeCode tc(25, 1, 25);
  tc.FromFrames(-26);
  // The sign is split off first, then 26 frames at 25 a second read as one second and one frame.
  EXPECT_STREQ(tc.ToString(nullptr, ';'), "-00:00:01:01");
}

}  // namespace
