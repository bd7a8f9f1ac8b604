/*
 * Checks how positions, ranges and speeds become the texts, widths and visibility of the player's
 * readouts. The functions are called directly, without a player, and no state passes from one test
 * to the next. The two formatters make single strings; the clock, frame and time-code functions
 * build a pair, where the first readout is the current position and the second the total or what
 * remains of it. Clock values are divided down from ticks, frame counts from units of the frame
 * duration, and both are counted from the start of the range.
 */
#include "playback/display/PlayerReadouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Quillmarsh::Mox::CTimeCode;
using namespace Tavrel;

namespace tavrel::test {
namespace {

// Clock positions are in ticks of 100 ns, so one shown hundredth is 100,000 ticks.
constexpr int64_t kReadoutSecond = 10000000;

// Digits are cut, not rounded: 59.999 stays 00:59.99 and does not turn into a minute. A minus sign
// comes from the flag or from negative seconds. The largest 32-bit count of seconds is still
// shown; one more gives dashes, without hundredths even when they are asked for.
TEST(PlayerReadouts, ClockTextTruncatesToHundredthsAndShowsHoursOnlyWhenThereAreAny) {
  struct Case {
    double seconds;
    bool hundredths;
    bool negative;
    const char* text;
  };
  const std::vector<Case> cases = {
      {65.5, true, false, "01:05.50"},      {3725.25, true, false, "1:02:05.25"},
      {59.999, true, false, "00:59.99"},    {3600.0, true, false, "1:00:00.00"},
      {0.0, true, false, "00:00.00"},       {65.5, false, false, "01:05"},
      {65.5, true, true, "-01:05.50"},      {2147483647.0, false, false, "596523:14:07"},
      {2147483648.0, true, false, "--:--"}, {-5.0, false, false, "-00:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(FormatClockTime(c.seconds, c.hundredths, c.negative), c.text);
  }
}

// A negative count means no frame is known and gets dashes, with no minus sign even as a
// remainder. The last count lies beyond 32 bits and must not wrap.
TEST(PlayerReadouts, FrameCountTextMarksRemainingAndHidesNegativeCounts) {
  EXPECT_EQ(FormatFrameCount(-1), "-- F");
  EXPECT_EQ(FormatFrameCount(-1, true), "-- F");
  EXPECT_EQ(FormatFrameCount(0), "0 F");
  EXPECT_EQ(FormatFrameCount(1234, true), "-1234 F");
  EXPECT_EQ(FormatFrameCount(9000000000LL), "9000000000 F");
}

// The hour field appears at exactly 3600 s and widens both readouts by 12. Remaining time adds 8
// for its minus sign, to the second readout alone.
TEST(PlayerReadouts, ClockWidthsGrowFromAnHourAndWithRemainingTime) {
  struct Case {
    int64_t range;
    bool remaining;
    double first, second;
  };
  const std::vector<Case> cases = {
      {3599 * kReadoutSecond, false, 66, 66},
      {3599 * kReadoutSecond, true, 66, 74},
      {3600 * kReadoutSecond, false, 78, 78},
      {3600 * kReadoutSecond, true, 78, 86},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    const TimeReadouts r = ClockReadouts(0, c.range, 0, c.remaining);
    EXPECT_EQ(r.current.minWidth, c.first);
    EXPECT_EQ(r.other.minWidth, c.second);
    EXPECT_TRUE(r.current.enabled);
    EXPECT_TRUE(r.other.enabled);
  }
}

// Arguments are start, end and position: 30 s is 20 s into a range of 60 s, which leaves 40 s.
TEST(PlayerReadouts, ClockTitlesCountFromTheStartAndRemainingTimeIsTheTotalLessTheElapsed) {
  // 10 s to 70 s at 30 s.
  TimeReadouts r = ClockReadouts(10 * kReadoutSecond, 70 * kReadoutSecond, 30 * kReadoutSecond, false);
  EXPECT_EQ(r.current.title, "00:20.00");
  EXPECT_EQ(r.other.title, "01:00.00");
  r = ClockReadouts(10 * kReadoutSecond, 70 * kReadoutSecond, 30 * kReadoutSecond, true);
  EXPECT_EQ(r.other.title, "-00:40.00");
  // Before the start and past the end the counts stop at zero.
  r = ClockReadouts(10 * kReadoutSecond, 70 * kReadoutSecond, 0, true);
  EXPECT_EQ(r.current.title, "00:00.00");
  EXPECT_EQ(ClockReadouts(10 * kReadoutSecond, 70 * kReadoutSecond, 80 * kReadoutSecond, true).other.title,
            "-00:00.00");
}

// "[-][h:]mm:ss.cc" as hundredths of a second, the sign dropped.
int64_t ShownHundredths(std::string text) {
  // The text must have a point followed by two digits: without the point, substr or stoll throws,
  // and a single digit would count as that many hundredths. For 1:02:05.25 the fields fold to (1 x
  // 60 + 2) x 60 + 5 = 3725, giving 372525.
  if (!text.empty() && text[0] == '-') text.erase(0, 1);
  int64_t whole = 0, field = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] != '.'; ++i) {
    if (text[i] == ':') {
      whole = whole * 60 + field;
      field = 0;
    } else {
      field = field * 10 + (text[i] - '0');
    }
  }
  whole = whole * 60 + field;
  return whole * 100 + std::stoll(text.substr(i + 1));
}

// Cutting elapsed and remaining time separately could lose a hundredth. In the second row at
// 333,667 ticks, 3 hundredths have passed and 599,899,666 ticks are left, which cut to 5998; the
// sum is 6001, but the total shows 6002. The remainder must therefore come from the shown values.
TEST(PlayerReadouts, ElapsedAndRemainingTimeAddUpToTheTotalAsShown) {
  // Totals that fall between hundredths, frames of 25 and 29.97 per second; every frame's start.
  struct Case {
    int64_t startTicks, rangeTicks, frameTicks;
  };
  for (const Case& c : {Case{0, 600'266'667, 400'000}, Case{0, 600'233'333, 333'667},
                        Case{35'000'000, 37'000'000'000, 400'000}, Case{0, 2'900'001, 100'000}}) {
    SCOPED_TRACE(c.rangeTicks);
    const int64_t end = c.startTicks + c.rangeTicks;
    const TimeReadouts atStart = ClockReadouts(c.startTicks, end, c.startTicks, false);
    const TimeReadouts atStartLeft = ClockReadouts(c.startTicks, end, c.startTicks, true);
    EXPECT_EQ(atStartLeft.other.title, "-" + atStart.other.title);
    const int64_t total = ShownHundredths(atStart.other.title);
    EXPECT_EQ(total, c.rangeTicks / 100'000);
    // The larger of a frame and 1/997 of the range is the stride, which keeps long ranges to about
    // a thousand positions.
    for (int64_t at = c.startTicks; at <= end - c.frameTicks;
         at += std::max<int64_t>(c.frameTicks, c.rangeTicks / 997)) {
      const TimeReadouts r = ClockReadouts(c.startTicks, end, at, true);
      ASSERT_EQ(ShownHundredths(r.current.title) + ShownHundredths(r.other.title), total)
          << r.current.title << " " << r.other.title << " at " << at;
      // Elapsed time keeps its own plain cut, so any adjustment falls on the remainder.
      ASSERT_EQ(ShownHundredths(r.current.title), (at - c.startTicks) / 100'000) << r.current.title;
    }
  }
  // Frame counts likewise: the frame shown and the frames left make the total.
  FrameReadoutInput in;
  in.frameDuration = 100;
  in.range = 5000;
  in.remaining = true;
  for (int64_t frame : {0, 1, 25, 49}) {
    in.lastDrawnFrame = frame;
    const TimeReadouts r = FrameReadouts(in);
    EXPECT_EQ(r.current.title, std::to_string(frame) + " F");
    EXPECT_EQ(r.other.title, "-" + std::to_string(50 - frame) + " F");
  }
}

// Width is 10 plus 8 per digit: 100 frames need 3 + 2 = 5 digits, so 50. The spare digits keep the
// width steady as counts change, and a remainder takes 8 more for its sign.
TEST(PlayerReadouts, FrameWidthsReserveTwoDigitsMoreThanTheTotalAndAtLeastFour) {
  struct Case {
    int64_t totalFrames;
    int digits;
    double first, secondRemaining;
  };
  const std::vector<Case> cases = {
      {0, 4, 42, 50},   {1, 4, 42, 50},    {99, 4, 42, 50},     {100, 5, 50, 58},
      {999, 5, 50, 58}, {1000, 6, 58, 66}, {123456, 8, 74, 82},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.totalFrames);
    EXPECT_EQ(FrameCountDigits(c.totalFrames), c.digits);
    FrameReadoutInput in;
    in.frameDuration = 1001;
    in.range = c.totalFrames * 1001;
    TimeReadouts r = FrameReadouts(in);
    EXPECT_EQ(r.current.minWidth, c.first);
    EXPECT_EQ(r.other.minWidth, c.first);
    in.remaining = true;
    r = FrameReadouts(in);
    EXPECT_EQ(r.current.minWidth, c.first);
    EXPECT_EQ(r.other.minWidth, c.secondRemaining);
  }
}

TEST(PlayerReadouts, FrameTitlesCountFromTheStartFrameAndNeverShowANegativeRemainder) {
  FrameReadoutInput in;
  in.frameDuration = 100;
  in.start = 1000;     // frame 10
  in.range = 5000;     // 50 frames
  // 3050 / 100 cuts to frame 30, which is 20 past the start frame.
  in.position = 3050;  // frame 30
  TimeReadouts r = FrameReadouts(in);
  EXPECT_EQ(r.current.title, "20 F");
  EXPECT_EQ(r.other.title, "50 F");
  // Drawn frames are numbered from zero, not from the start, so 12 shows as 2.
  in.lastDrawnFrame = 12;  // the drawn frame wins over the position
  in.remaining = true;
  r = FrameReadouts(in);
  EXPECT_EQ(r.current.title, "2 F");
  EXPECT_EQ(r.other.title, "-48 F");
  in.lastDrawnFrame = 90;
  EXPECT_EQ(FrameReadouts(in).other.title, "-0 F");
  in.lastDrawnFrame = 3;
  EXPECT_EQ(FrameReadouts(in).current.title, "0 F");
  // No frame duration: counts of zero, no division.
  in.frameDuration = 0;
  // Without a drawn frame the position would have to be divided by the duration, which is zero
  // here. The width of 50 below is the four-digit minimum of 42 plus 8 for the sign, as remaining
  // is still set.
  in.lastDrawnFrame.reset();
  r = FrameReadouts(in);
  EXPECT_EQ(r.current.title, "0 F");
  EXPECT_EQ(r.other.minWidth, 50);
}

TEST(PlayerReadouts, TimeCodeComesFromTheDrawnFrameOrTheFrameIndex) {
  CTimeCode drop(30000, 1001, 30, true);
  // Frame 1800 begins the second minute at a nominal 30 per second, where drop-frame counting
  // skips numbers.
  drop.FromFrames(1800);
  // The drawn frame's time code wins over the rate of 25 and index 0 passed beside it.
  TimeReadouts r = TimeCodeReadouts(drop, 25.0, 0);
  EXPECT_EQ(r.current.title, FormatTimeCode(drop));
  EXPECT_NE(r.current.title.find(';'), std::string::npos);
  EXPECT_EQ(r.current.minWidth, 86);
  EXPECT_TRUE(r.current.enabled);
  EXPECT_EQ(r.other.title, "");
  EXPECT_EQ(r.other.minWidth, 0);
  EXPECT_FALSE(r.other.enabled);

  // 25 x 3600 frames are one hour, and 26 more are a second and a frame. Without a rate, or with
  // an index beyond 32 bits, dashes appear.
  EXPECT_EQ(TimeCodeReadouts(std::nullopt, 25.0, 25 * 3600 + 26).current.title, "01:00:01:01");
  EXPECT_EQ(TimeCodeReadouts(std::nullopt, std::nullopt, 5).current.title, "--:--:--:--");
  EXPECT_EQ(TimeCodeReadouts(std::nullopt, 25.0, 2147483648LL).current.title, "--:--:--:--");
}

// The sign picks only the image, never the text. Magnitudes below one all read as a half, even
// 0.25, and larger ones are cut to whole numbers, so 2.9 reads 2x. Speed 0 hides the row just as 1
// does.
TEST(PlayerReadouts, SpeedRowShowsOnlyOffNormalSpeeds) {
  struct Case {
    double speed;
    bool show;
    bool visible;
    const char* text;
    const char* image;
  };
  const std::vector<Case> cases = {
      {-0.5, true, true, "½x", "SpeedBwd"}, {0.25, true, true, "½x", "SpeedFwd"}, {-4.0, true, true, "4x", "SpeedBwd"},
      {2.9, true, true, "2x", "SpeedFwd"},  {1.0, true, false, "", ""},           {0.0, true, false, "", ""},
      {2.0, false, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    const SpeedReadout s = SpeedReadoutFor(c.speed, c.show);
    EXPECT_EQ(s.visible, c.visible);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.imageName, c.image);
  }
}

}  // namespace
}  // namespace tavrel::test
