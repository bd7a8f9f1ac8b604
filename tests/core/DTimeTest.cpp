/*
 * Checks elapsed-time logging and the calendar texts without waiting for real time. The fixtures
 * replace the clocks by functions that return global variables, so a test moves time by assigning
 * to them, and they put the earlier clocks back at the end. The calendar fixture also fixes the
 * time zone and the locale, since day limits and date formats depend on both. A few tests at the
 * end and in between use the real clock or none.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include <QLocale>
#include <QString>

#include "core/util/DStopwatch.h"
#include "core/util/DTime.h"
#include "support/LogCapture.h"

namespace {

using Zell::DTime;

// A global, because the clock is a plain function without captures and has no other way to reach a
// test's value.
double gSeconds = 0.0;
double FakeSeconds() { return gSeconds; }

long long gCalendar = 0;
long long FakeCalendar() { return gCalendar; }

class StopwatchTest : public testing::Test {
 protected:
  void SetUp() override {
    gSeconds = 0.0;
    // SetSecondsClock returns the clock it replaces; TearDown needs it to undo the change for
    // later tests.
    previous_ = Zell::SetSecondsClock(FakeSeconds);
  }
  void TearDown() override { Zell::SetSecondsClock(previous_); }

  Zell::SecondsClock previous_ = nullptr;
};

struct ElapsedCase {
  const char* name;
  double elapsed;
  std::string line;
};

void PrintTo(const ElapsedCase& c, std::ostream* os) { *os << c.name; }

// Takes the clock handling from the plain fixture and adds the parameter through
// WithParamInterface, since TestWithParam would bring in a second testing::Test base.
class StopwatchLine : public StopwatchTest, public testing::WithParamInterface<ElapsedCase> {};

TEST_P(StopwatchLine, Logs) {
  tavrel::test::LogCapture capture;
  // The stopwatch takes its start time on construction, while the fake clock still reads 0, so the
  // new clock value is itself the elapsed time.
  Zell::DStopwatch watch("decode");
  gSeconds = GetParam().elapsed;
  EXPECT_DOUBLE_EQ(watch.Stop(), GetParam().elapsed);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "decode : " + GetParam().line + "\n");
}

// The limits belong to the smaller unit: exactly 1 second prints as 1000ms and exactly 1
// millisecond as 1000us. Only 2.5 seconds, being above the limit, is printed in seconds, with two
// decimals. Whole units are rounded, so 0.0015 gives 1.5 and prints as 2ms. Zero has no unit, and
// a negative time gets a text of its own.
INSTANTIATE_TEST_SUITE_P(Cases, StopwatchLine,
                         testing::Values(ElapsedCase{"Milliseconds", 0.0015, "2ms"},
                                         ElapsedCase{"Microseconds", 0.0004, "400us"},
                                         ElapsedCase{"OneSecondIsMilliseconds", 1.0, "1000ms"},
                                         ElapsedCase{"OneMillisecondIsMicroseconds", 0.001, "1000us"},
                                         ElapsedCase{"Seconds", 2.5, "2.50s"}, ElapsedCase{"Zero", 0.0, "0"},
                                         ElapsedCase{"Negative", -0.5, "< 0?"}),
                         [](const testing::TestParamInfo<ElapsedCase>& info) { return std::string(info.param.name); });

TEST_F(StopwatchTest, StopsOnce) {
  tavrel::test::LogCapture capture;
  {
    Zell::DStopwatch watch("w");
    gSeconds = 0.25;
    EXPECT_DOUBLE_EQ(watch.Elapsed(), 0.25);
    EXPECT_DOUBLE_EQ(watch.Stop(), 0.25);
    gSeconds = 0.5;
    // A second Stop returns 0 and not the 0.5 the clock now shows, so adding up return values
    // cannot count a span twice.
    EXPECT_EQ(watch.Stop(), 0.0);
  }  // the destructor of a stopped stopwatch logs nothing
  EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(StopwatchTest, DestructorLogsUnlessStopped) {
  tavrel::test::LogCapture capture;
  {
    Zell::DStopwatch watch("scope");
    gSeconds = 0.0015;
  }
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "scope : 2ms\n");

  capture.Clear();
  {
    Zell::DStopwatch watch("quiet");
    gSeconds = 0.5;
    // The clock still read 0.0015 when this stopwatch started, hence the subtraction. Passing true
    // stops it without a line, and the destructor then stays quiet as well.
    EXPECT_DOUBLE_EQ(watch.Stop(true), 0.5 - 0.0015);
  }
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(StopwatchTest, AccumulatorCollectsTotal) {
  tavrel::test::LogCapture capture;
  double total = 2.0;
  Zell::DStopwatch watch("sum", &total);
  gSeconds = 0.5;
  // With an accumulator Stop adds the elapsed 0.5 to the 2.0 already there and returns the sum.
  // The logged line shows that total too, not the single span.
  EXPECT_DOUBLE_EQ(watch.Stop(), 2.5);
  EXPECT_DOUBLE_EQ(total, 2.5);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "sum : 2.50s\n");
}

TEST(CurrentSecondsTest, RealClockDoesNotGoBack) {
  const double first = Zell::DCurrentSeconds();
  // Equality is allowed because two calls close together may read the same value.
  EXPECT_GE(Zell::DCurrentSeconds(), first);
}

// Local time is New York's (with daylight saving) and the short forms German, for the life of a test.
class DTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    // Copied to a string at once, since setenv may invalidate the pointer that getenv returned. An
    // unset TZ leaves the optional empty, which TearDown needs to tell from an empty value.
    if (const char* tz = getenv("TZ")) previousZone_ = tz;
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    // Makes the C library read the changed TZ; setting the variable alone is not sure to affect
    // later conversions.
    tzset();
    previousLocale_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    previousClock_ = DTime::SetClock(FakeCalendar);
  }
  void TearDown() override {
    DTime::SetClock(previousClock_);
    QLocale::setDefault(previousLocale_);
    // A zone that was not set before must be removed again, not set to an empty string, which has
    // a meaning of its own.
    if (previousZone_)
      setenv("TZ", previousZone_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  static constexpr long long kJune15Noon = 1781539200;  // 2026-06-15 12:00 EDT
  static constexpr long long kHour = 3600;

  std::optional<std::string> previousZone_;
  QLocale previousLocale_;
  DTime::CalendarClock previousClock_ = nullptr;
};

TEST_F(DTimeTest, DayTestsFollowTheLocalCalendar) {
  gCalendar = kJune15Noon;
  EXPECT_EQ(DTime::SecondsSince1970(), kJune15Noon);
  EXPECT_TRUE(DTime::IsToday(kJune15Noon));
  // The limits are tested to the second. Noon less 12 hours is midnight and still today; one
  // second earlier is yesterday, which in turn reaches back to noon less 36 hours.
  EXPECT_TRUE(DTime::IsToday(kJune15Noon - 12 * kHour));       // 00:00 today
  EXPECT_FALSE(DTime::IsToday(kJune15Noon - 12 * kHour - 1));  // 23:59:59 yesterday
  EXPECT_TRUE(DTime::IsYesterday(kJune15Noon - 12 * kHour - 1));
  EXPECT_TRUE(DTime::IsYesterday(kJune15Noon - 36 * kHour));  // 00:00 yesterday
  EXPECT_FALSE(DTime::IsYesterday(kJune15Noon - 36 * kHour - 1));
  EXPECT_TRUE(DTime::IsYesterday(kJune15Noon - 86400));
  EXPECT_TRUE(DTime::IsTomorrow(kJune15Noon + 12 * kHour));
  // Noon plus 36 hours is midnight at the end of tomorrow, so one second less is the last moment
  // that counts.
  EXPECT_TRUE(DTime::IsTomorrow(kJune15Noon + 36 * kHour - 1));
  EXPECT_FALSE(DTime::IsTomorrow(kJune15Noon + 36 * kHour));
  EXPECT_FALSE(DTime::IsTomorrow(kJune15Noon));
}

TEST_F(DTimeTest, DaysAcrossDaylightSavingChanges) {
  // 2026-03-09 00:30 EDT; the day before had 23 hours, so 86400 seconds back is two days back.
  gCalendar = 1773030600;
  EXPECT_FALSE(DTime::IsYesterday(gCalendar - 86400));      // 2026-03-07 23:30 EST
  // 23 hours back is the same clock time on the short day, 00:30.
  EXPECT_TRUE(DTime::IsYesterday(gCalendar - 23 * kHour));  // 2026-03-08 00:30 EST
  // 2026-11-01 23:30 EST; that day had 25 hours, so 86400 seconds back is still today.
  gCalendar = 1793593800;
  EXPECT_TRUE(DTime::IsToday(gCalendar - 86400));  // 2026-11-01 00:30 EDT
  EXPECT_FALSE(DTime::IsYesterday(gCalendar - 86400));
  // One hour more than a day back is 23:30 EDT on October 31, which is the first of these times to
  // fall on the day before.
  EXPECT_TRUE(DTime::IsYesterday(gCalendar - 86400 - kHour));
}

TEST_F(DTimeTest, ShortTexts) {
  gCalendar = kJune15Noon;
  const long long evening = kJune15Noon + 11 * kHour + 30 * 60;  // 23:30
  EXPECT_EQ(DTime::AsTimeString(evening, DTime::kShortStyle), "23:30");
  EXPECT_EQ(DTime::AsDateString(evening, DTime::kShortStyle), "15.06.26");
  // Without the short style both functions return an empty text rather than a default format.
  EXPECT_EQ(DTime::AsDateString(evening, 0), "");
  EXPECT_EQ(DTime::AsTimeString(evening, 0x6C6F6E67), "");
}

// The whole date and time of a file: the year in four digits and the seconds, in the user's own
// order and clock.
TEST_F(DTimeTest, FullDateAndTimeTexts) {
  const long long evening = kJune15Noon + 11 * kHour + 30 * 60 + 7;  // 23:30:07
  EXPECT_EQ(DTime::AsFullDateAndTimeString(evening), "15.06.2026 23:30:07");
  // The function is expected to read the default locale at each call, so changing it within the
  // test changes order, separators and clock. TearDown restores the one saved in SetUp.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Newer locale data put a narrow space before "PM".
  const auto spaced = [](QString text) { return text.replace(QChar(0x202F), QChar(' ')).toStdString(); };
  EXPECT_EQ(spaced(QString::fromStdString(DTime::AsFullDateAndTimeString(evening))), "6/15/2026 11:30:07 PM");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
  EXPECT_EQ(DTime::AsFullDateAndTimeString(evening), "15/06/2026 23:30:07");
}

TEST_F(DTimeTest, RelativeTexts) {
  gCalendar = kJune15Noon;
  const int shortStyle = DTime::kShortStyle;
  EXPECT_EQ(DTime::AsStringRelativeToNow(kJune15Noon, shortStyle), "Today at 12:00");
  // 13 hours before noon is 23:00 on June 14. The word follows the calendar day, so less than 24
  // hours can already be yesterday.
  EXPECT_EQ(DTime::AsStringRelativeToNow(kJune15Noon - 13 * kHour, shortStyle), "Yesterday at 23:00");
  EXPECT_EQ(DTime::AsStringRelativeToNow(kJune15Noon + 13 * kHour, shortStyle), "Tomorrow at 01:00");
  // Beyond one day either way there is no word, only the date and the time joined by a comma.
  EXPECT_EQ(DTime::AsStringRelativeToNow(kJune15Noon - 3 * 86400, shortStyle), "12.06.26, 12:00");
  // Other styles give empty parts.
  EXPECT_EQ(DTime::AsStringRelativeToNow(kJune15Noon, 0), "Today at ");
  EXPECT_EQ(DTime::AsStringRelativeToNow(kJune15Noon - 3 * 86400, 0), ", ");
}

TEST(DTimeRealClockTest, NowAndYesterday) {
  const long long now = DTime::SecondsSince1970();
  EXPECT_GT(now, 1700000000);
  EXPECT_TRUE(DTime::IsToday(now));
  // Holds on every day but one with a daylight-saving change; the test zone is UTC.
  const char* tz = getenv("TZ");
  const std::optional<std::string> saved = tz ? std::optional<std::string>(tz) : std::nullopt;
  // UTC has no daylight saving, so 86400 seconds are one calendar day whatever the date of the
  // run.
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_TRUE(DTime::IsYesterday(now - 86400));
  EXPECT_TRUE(DTime::IsTomorrow(now + 86400));
  if (saved)
    setenv("TZ", saved->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(SafeLocaltimeTest, RejectsTimesOutOfRange) {
  std::tm local{};
  EXPECT_TRUE(Zell::safe_localtime(local, 0));
  // The largest 64-bit count of seconds lies some 290 billion years ahead, beyond what the int
  // year in std::tm can hold, so the conversion fails.
  EXPECT_FALSE(Zell::safe_localtime(local, 0x7fffffffffffffffLL));
  // A time that cannot be converted is simply not today; the failure does not reach the caller in
  // another way.
  EXPECT_FALSE(DTime::IsToday(0x7fffffffffffffffLL));
}

}  // namespace
