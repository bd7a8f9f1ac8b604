#pragma once
// Time for the framework: the seconds clock for measuring intervals, and calendar time held as
// whole seconds since 1970-01-01 00:00 UTC with day tests and display texts in local time.
// Both clocks can be replaced, so that tests fix the time. Any thread.

#include <ctime>
#include <string>

namespace Zell {

// Seconds of a monotonic clock; only differences between two readings mean anything.
double DCurrentSeconds();
// Replaces the clock of DCurrentSeconds (null restores the steady clock); returns the previous one.
using SecondsClock = double (*)();
SecondsClock SetSecondsClock(SecondsClock clock);

// Fills local with the local calendar time of seconds since 1970; false when it cannot be converted.
bool safe_localtime(std::tm& local, long long seconds);

class DTime {
 public:
  // The style that selects the short forms ('shrt'); any other style gives empty texts.
  static constexpr int kShortStyle = 0x73687274;

  static long long SecondsSince1970();
  // Replaces the calendar clock (null restores the system clock); returns the previous one.
  using CalendarClock = long long (*)();
  static CalendarClock SetClock(CalendarClock clock);

  // Compare local calendar dates, so a day that is 23 or 25 hours long counts as one day.
  static bool IsToday(long long seconds);
  static bool IsYesterday(long long seconds);
  static bool IsTomorrow(long long seconds);

  // The short date or time of the user's regional settings; empty for any other style.
  static std::string AsDateString(long long seconds, int style);
  static std::string AsTimeString(long long seconds, int style);
  // "Today at <time>", "Yesterday at <time>", "Tomorrow at <time>", else "<date>, <time>".
  static std::string AsStringRelativeToNow(long long seconds, int style);
  // The local date and time in the user's regional settings with nothing left out: the short date
  // with its year in four digits, then the time with its seconds (without the time zone).
  static std::string AsFullDateAndTimeString(long long seconds);
};

}  // namespace Zell
