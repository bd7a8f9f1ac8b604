/*
 * Turns values read through an object's key path into text and checks typed input. The base class
 * passes text straight through and accepts everything; the subclasses replace either the
 * formatting or the checks, and none changes how edited text is written back. Formatters are made
 * by name: the factory maps each name to a creator function and runs it on request.
 */
#include "core/util/DFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>

#include "core/util/DSingletonManager.h"

namespace Zell {

std::string DFormatter::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  return object ? object->AsStringForKeyPath(keyPath) : std::string();
}

bool DFormatter::SetValueFromString(std::shared_ptr<DObject> object, const std::string& keyPath, std::string text) {
  return object ? object->SetStringForKeyPath(keyPath, text) : false;
}

bool DFormatter::IsValidString(std::string) { return true; }

// Leaves the corrected text untouched, so a caller should read it only after a false result.
bool DFormatter::IsValidStringChange(std::string, std::string, std::string&) { return true; }

namespace {

// Decimal scaling by 1000 with one fixed decimal, independent of the C locale.
std::string ScaledText(int64_t value, const char* smallUnit, const char* const (&units)[4]) {
  // Values from -999 to 999 stay whole numbers in the small unit; 1000 is the first to become
  // "1.0" of the next one.
  if (value > -1000 && value < 1000) return std::to_string(value) + smallUnit;
  double x = static_cast<double>(value) / 1000.0;
  int index = 0;
  // For 1500000, x starts at 1500.0, is divided once to 1.5 and index 1 picks the second unit.
  // Index 3 is the last, so larger values just grow there: 5000000000000000 gives 5000.0.
  while (index < 3 && !(x > -1000.0 && x < 1000.0)) {
    x /= 1000.0;
    ++index;
  }
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 1);
  if (ec != std::errc()) return {};
  // to_chars writes no terminating zero, so the text is bounded by the end pointer.
  return std::string(buffer, end) + units[index];
}

}  // namespace

std::string DFormatterBitRate::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  static const char* const kUnits[4] = {" Kbit/s", " Mbit/s", " Gbit/s", " Tbit/s"};
  // Without an object this shows "0 bit/s", not the empty text of the base class.
  return ScaledText(object ? object->AsInt64ForKeyPath(keyPath) : 0, " bit/s", kUnits);
}

std::string DFormatterHumanReadableSize::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  static const char* const kUnits[4] = {" KB", " MB", " GB", " TB"};
  return ScaledText(object ? object->AsInt64ForKeyPath(keyPath) : 0, " Bytes", kUnits);
}

std::string DFormatterDurationTime::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  const double seconds = object ? object->AsDoubleForKeyPath(keyPath) : 0.0;
  // Written as a negated test so that NaN is turned away together with zero and negative values.
  if (!(seconds > 0) || !std::isfinite(seconds)) return {};
  // Milliseconds: a track of 1.089 s is not one of 1 s. Beyond the 32-bit count of seconds the
  // days stay as they were.
  const int64_t milliseconds = std::llround(std::min(seconds, 2147483647.0) * 1000.0);
  int64_t s = milliseconds / 1000;
  const int fraction = static_cast<int>(milliseconds % 1000);
  std::string text;
  auto part = [&](const std::string& count, const char* unit) {
    if (!text.empty()) text += ", ";
    text += count + unit;
  };
  // The tests are strict, so an exact 86400 falls through to the next step as "24 Hours", and 60
  // stays "60 Seconds". 90061.5 leaves 3661 after the day, 61 after the hour and 1 after the
  // minute, giving "1 Days, 1 Hours, 1 Minutes, 1.5 Seconds".
  if (s > 86400) {
    const int64_t d = s / 86400;
    s -= d * 86400;
    part(std::to_string(d), " Days");
  }
  if (s > 3600) {
    const int64_t h = s / 3600;
    s -= h * 3600;
    part(std::to_string(h), " Hours");
  }
  if (s > 60) {
    const int64_t m = s / 60;
    s -= m * 60;
    part(std::to_string(m), " Minutes");
  }
  // A fraction alone is enough: 0.25 gives "0.25 Seconds". A value that rounds to zero
  // milliseconds, such as 0.0004, gives empty text.
  if (s > 0 || fraction > 0) {
    std::string count = std::to_string(s);
    if (fraction > 0) {
      // Written digit by digit, whatever the locale's decimal mark; no trailing zeros.
      char digits[4] = {char('0' + fraction / 100), char('0' + fraction / 10 % 10), char('0' + fraction % 10), 0};
      // Three digits keep the leading zeros: 50 ms is "050", trimmed to "05". The fraction is
      // above zero here, so the trimming stops at a nonzero digit.
      std::string decimals(digits);
      while (decimals.back() == '0') decimals.pop_back();
      count += "." + decimals;
    }
    part(count, " Seconds");
  }
  return text;
}

std::string DFormatterSecondsTimecode::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  if (!object) return {};
  int64_t s = object->AsInt32ForKeyPath(keyPath);
  const double d = object->AsDoubleForKeyPath(keyPath);
  // Hundredths, ties to even; a non-finite or wild value shows as zero hundredths.
  const double hundredths = std::nearbyint((d - static_cast<double>(s)) * 100.0);
  int64_t c = std::isfinite(hundredths) && std::fabs(hundredths) < 1e9 ? static_cast<int64_t>(hundredths) : 0;
  // Must come before the split into hours and minutes so that the carry can spread: with 59 whole
  // seconds and a value of 59.996 the hundredths round to 100, and the result is 00:01:00.00.
  if (c >= 100) {
    c = 0;
    s += 1;
  }
  // Hours do not wrap into days: 90000 seconds shows as 25:00:00.00.
  const int64_t hours = s / 3600;
  s -= hours * 3600;
  const int64_t minutes = s / 60;
  const int64_t seconds = s - minutes * 60;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld.%02lld", static_cast<long long>(hours),
                static_cast<long long>(minutes), static_cast<long long>(seconds), static_cast<long long>(c));
  return buffer;
}

bool DFormatterPositiveWholeNumber::IsValidString(std::string text) {
  if (text.empty()) return true;
  static const std::regex kDigits("^([0-9]*)$", std::regex::ECMAScript);
  // The whole text has to match, so "-5", "1.5" and " 7" are refused. The length is not limited.
  return std::regex_match(text, kDigits);
}

DFormatterFileName::DFormatterFileName() : invalidCharacters_("<>/\\\"|*:?^") {}

bool DFormatterFileName::IsValidString(std::string text) {
  return text.find_first_of(invalidCharacters_) == std::string::npos;
}

bool DFormatterFileName::IsValidStringChange(std::string newText, std::string, std::string& corrected) {
  bool replaced = false;
  for (char& c : newText) {
    if (invalidCharacters_.find(c) != std::string::npos) {
      c = ' ';
      replaced = true;
    }
  }
  // Set even when nothing was replaced. Each refused character becomes one space, so the length
  // stays the same: "a:b" turns into "a b" with a false result.
  corrected = std::move(newText);
  return !replaced;
}

// Stores only the creators; no formatter is built until CreateFormatter asks for one.
void DFormatterFactory::Init() {
  DObject::Init();
  Register("HumanReadableSize", [] { return DCreate<DFormatterHumanReadableSize>(); });
  Register("DurationTime", [] { return DCreate<DFormatterDurationTime>(); });
  Register("SecondsTimecode", [] { return DCreate<DFormatterSecondsTimecode>(); });
  Register("BitRate", [] { return DCreate<DFormatterBitRate>(); });
  Register("PositiveWholeNumber", [] { return DCreate<DFormatterPositiveWholeNumber>(); });
  Register("FileName", [] { return DCreate<DFormatterFileName>(); });
}

void DFormatterFactory::Register(const std::string& name, Creator creator) { creators_[name] = std::move(creator); }

std::shared_ptr<DFormatter> DFormatterFactory::CreateFormatter(const std::string& name) {
  // A lookup only: unknown names leave nothing behind.
  auto found = creators_.find(name);
  // Calling an empty std::function would throw, so a name registered with one is treated like an
  // unknown name.
  if (found == creators_.end() || !found->second) return nullptr;
  return found->second();
}

std::shared_ptr<DFormatterFactory> DFormatters() {
  static std::shared_ptr<DFormatterFactory> factory;
  if (!factory) {
    factory = std::make_shared<DFormatterFactory>();
    DSingletonManager::Register(factory);
    // Runs after the static pointer is set, so a call to DFormatters() from within Init would get
    // this same factory.
    factory->Init();
  }
  return factory;
}

}  // namespace Zell
