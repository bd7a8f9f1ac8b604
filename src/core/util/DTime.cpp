/*
 * Reads two replaceable clocks, one for intervals and one for calendar seconds, and turns calendar
 * seconds into local day tests and display texts. Each clock is a function pointer held in an
 * atomic, where null selects the standard clock. The day tests break both times into local
 * calendar fields through safe_localtime and compare the dates, while the texts go through Qt's
 * local time and locale formats. AsStringRelativeToNow joins the two: a day test picks the wording
 * and AsTimeString supplies the time.
 */
#include "core/util/DTime.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include "core/util/Localize.h"

namespace Zell {
namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long long SystemSeconds() {
  // Truncated toward zero, like the tick count divided by 10^7.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Exchanged with acquire-release and loaded with acquire, so what a thread prepared before
// installing a clock is visible to the thread that then calls it.
std::atomic<SecondsClock> gSecondsClock{nullptr};
std::atomic<DTime::CalendarClock> gCalendarClock{nullptr};

// True when seconds falls on the local calendar day that lies dayOffset days from today.
bool IsLocalDayFromToday(long long seconds, int dayOffset) {
  std::tm now{};
  std::tm then{};
  // A time that cannot be converted counts as being on none of the days.
  if (!safe_localtime(now, DTime::SecondsSince1970()) || !safe_localtime(then, seconds)) return false;
  using namespace std::chrono;
  const year_month_day today{year{now.tm_year + 1900}, month{static_cast<unsigned>(now.tm_mon + 1)},
                             day{static_cast<unsigned>(now.tm_mday)}};
  // The offset is added to a plain count of days, so month and year ends carry over: 1 March 2024
  // with offset -1 gives 29 February 2024.
  const year_month_day wanted{sys_days{today} + days{dayOffset}};
  return static_cast<int>(wanted.year()) == then.tm_year + 1900 &&
         static_cast<unsigned>(wanted.month()) == static_cast<unsigned>(then.tm_mon + 1) &&
         static_cast<unsigned>(wanted.day()) == static_cast<unsigned>(then.tm_mday);
}

QDateTime LocalDateTime(long long seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime); }

}  // namespace

double DCurrentSeconds() {
  const SecondsClock clock = gSecondsClock.load(std::memory_order_acquire);
  return clock != nullptr ? clock() : SteadySeconds();
}

SecondsClock SetSecondsClock(SecondsClock clock) { return gSecondsClock.exchange(clock, std::memory_order_acq_rel); }

bool safe_localtime(std::tm& local, long long seconds) {
  // Without this check a time_t narrower than long long would cut the value down to some other,
  // valid-looking time.
  if (seconds < std::numeric_limits<time_t>::min() || seconds > std::numeric_limits<time_t>::max()) return false;
  const time_t time = static_cast<time_t>(seconds);
  return localtime_r(&time, &local) != nullptr;
}

long long DTime::SecondsSince1970() {
  const CalendarClock clock = gCalendarClock.load(std::memory_order_acquire);
  return clock != nullptr ? clock() : SystemSeconds();
}

DTime::CalendarClock DTime::SetClock(CalendarClock clock) {
  return gCalendarClock.exchange(clock, std::memory_order_acq_rel);
}

bool DTime::IsToday(long long seconds) { return IsLocalDayFromToday(seconds, 0); }
bool DTime::IsYesterday(long long seconds) { return IsLocalDayFromToday(seconds, -1); }
bool DTime::IsTomorrow(long long seconds) { return IsLocalDayFromToday(seconds, 1); }

std::string DTime::AsDateString(long long seconds, int style) {
  if (style != kShortStyle) return {};
  const QDateTime local = LocalDateTime(seconds);
  if (!local.isValid()) return {};
  return QLocale().toString(local.date(), QLocale::ShortFormat).toStdString();
}

std::string DTime::AsTimeString(long long seconds, int style) {
  if (style != kShortStyle) return {};
  const QDateTime local = LocalDateTime(seconds);
  if (!local.isValid()) return {};
  return QLocale().toString(local.time(), QLocale::ShortFormat).toStdString();
}

std::string DTime::AsFullDateAndTimeString(long long seconds) {
  const QDateTime local = LocalDateTime(seconds);
  if (!local.isValid()) return {};
  const QLocale locale;
  // A two-digit year leaves the century to guess; the long time form alone holds the seconds, and
  // its zone ("t") is left out as the other local texts leave it.
  QString date = locale.dateFormat(QLocale::ShortFormat);
  // A format that already has four letters is skipped, because each "yy" pair in it would be
  // doubled. "dd/MM/yy" becomes "dd/MM/yyyy".
  if (!date.contains(QStringLiteral("yyyy"))) date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  QString time = locale.timeFormat(QLocale::LongFormat);
  // Takes the blanks before the zone letters as well: "HH:mm:ss t" becomes "HH:mm:ss".
  time.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
  return locale.toString(local, date + QLatin1Char(' ') + time.trimmed()).toStdString();
}

std::string DTime::AsStringRelativeToNow(long long seconds, int style) {
  const std::string time = AsTimeString(seconds, style);
  if (IsToday(seconds)) return Localize("Today at %1", {time});
  if (IsYesterday(seconds)) return Localize("Yesterday at %1", {time});
  if (IsTomorrow(seconds)) return Localize("Tomorrow at %1", {time});
  return AsDateString(seconds, style) + ", " + time;
}

}  // namespace Zell
