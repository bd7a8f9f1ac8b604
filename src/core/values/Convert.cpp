#include "core/values/Convert.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "core/util/Log.h"

// Every number is written with std::to_chars and read with std::from_chars: unlike printf, strtod
// and sscanf they ignore the process locale, which Qt switches to the user's (a decimal comma
// under de_DE would otherwise leak into texts written to XML and preferences).

namespace Zell::types::detail {
namespace {

// The texts made in the "%lf" style keep the 128-character buffer of their original form: a
// longer text (only for values of enormous magnitude) is dropped.
constexpr size_t kFixedTextLimit = 127;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void SkipSpace(const std::string& text, size_t& pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
}

// Reads an optional sign; false when a second sign follows, which from_chars would otherwise accept.
bool ReadSign(const std::string& text, size_t& pos, bool& negative) {
  negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) return false;
  }
  return true;
}

// Reads one floating-point number as strtod would: leading white space, sign, decimal or
// hexadecimal digits, exponent, inf and nan. Advances `pos` past it on success. A value beyond the
// range of a double counts as unreadable.
bool ScanDouble(const std::string& text, size_t& pos, double& out) {
  size_t p = pos;
  SkipSpace(text, p);
  bool negative = false;
  if (!ReadSign(text, p, negative)) return false;
  const char* first = text.data() + p;
  const char* last = text.data() + text.size();
  std::chars_format format = std::chars_format::general;
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    const char next = first[2];
    const bool hexDigit =
        (next >= '0' && next <= '9') || (next >= 'a' && next <= 'f') || (next >= 'A' && next <= 'F') || next == '.';
    if (hexDigit) {
      first += 2;
      format = std::chars_format::hex;
    }
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(first, last, value, format);
  if (ec != std::errc()) return false;
  out = negative ? -value : value;
  pos = static_cast<size_t>(end - text.data());
  return true;
}

// Reads an integer as std::stoi / std::stoll do; false when no digit is read or it does not fit.
template <typename I>
bool ScanInteger(const std::string& text, I& out) {
  size_t p = 0;
  SkipSpace(text, p);
  bool negative = false;
  if (!ReadSign(text, p, negative)) return false;
  if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
  // Read the magnitude with its sign so that the most negative value still fits.
  std::string digits = negative ? "-" : "";
  const char* first = text.data() + p;
  const char* last = text.data() + text.size();
  const char* end = first;
  while (end < last && *end >= '0' && *end <= '9') ++end;
  digits.append(first, end);
  I value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return false;
  out = value;
  return true;
}

// Scans up to `count` numbers separated by commas, as sscanf with "%lf,%lf,..." does: white space
// may precede each number, but the comma must follow the number at once. Returns how many were read.
int ScanNumbers(const std::string& text, double* values, int count) {
  size_t pos = 0;
  int read = 0;
  while (read < count) {
    if (read > 0) {
      if (pos >= text.size() || text[pos] != ',') break;
      ++pos;
    }
    if (!ScanDouble(text, pos, values[read])) break;
    ++read;
  }
  return read;
}

void AppendFixed(std::string& out, double value) {
  char buffer[400];  // enough for the fixed form of any double with six decimals
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (ec == std::errc()) out.append(buffer, end);
}

std::string FixedList(std::initializer_list<double> values) {
  std::string text;
  for (double value : values) {
    if (!text.empty()) text += ',';
    AppendFixed(text, value);
  }
  return text.size() > kFixedTextLimit ? std::string() : text;
}

}  // namespace

std::string ToText(int value) {
  char buffer[16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::string ToText(long long value) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// Fixed or exponent form as "%g" chooses, so that with six digits 0.7000000000000001 reads 0.7
// wherever a value is shown.
std::string ToText(double value, int significantDigits) {
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significantDigits);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string ToText(const DColor& value) {
  if (value.alpha == 1.0) return FixedList({value.red * 255, value.green * 255, value.blue * 255});
  return FixedList({value.red * 255, value.green * 255, value.blue * 255, value.alpha * 255});
}

std::string ToText(const DRect& value) {
  return FixedList({value.origin.x, value.origin.y, value.size.width, value.size.height});
}

std::string ToText(const DSize& value) { return ToText(value.width) + "," + ToText(value.height); }

std::string ToText(const DThickness& value) { return FixedList({value.left, value.top, value.right, value.bottom}); }

std::string ToText(DControlSize value) {
  switch (value) {
    case DControlSize::Small: return "Small";
    case DControlSize::Mini: return "Mini";
    default: return "Normal";
  }
}

int ParseInt32(const std::string& text) {
  if (text.empty()) return 0;
  int value = 0;
  if (!ScanInteger(text, value)) {
    Log("Cannot convert from %s to int32_t", text.c_str());
    return 0;
  }
  return value;
}

bool ReadInt32(const std::string& text, int& value) { return ScanInteger(text, value); }

long long ParseInt64(const std::string& text) {
  if (text.empty()) return 0;
  long long value = 0;
  if (!ScanInteger(text, value)) {
    Log("Cannot convert from %s to int64_t", text.c_str());
    return 0;
  }
  return value;
}

double ParseDouble(const std::string& text) {
  size_t pos = 0;
  double value = 0.0;
  if (!ScanDouble(text, pos, value)) {
    Log("Cannot convert from %s to double", text.c_str());
    return 0.0;
  }
  return value;
}

bool ParseBool(const std::string& text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y': return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n': return false;
    default: return ParseInt32(text) != 0;
  }
}

DColor ParseColor(const std::string& text) {
  double v[4] = {};
  switch (ScanNumbers(text, v, 4)) {
    case 1: return DColor(v[0] / 255, v[0] / 255, v[0] / 255, 1.0);
    case 3: return DColor(v[0] / 255, v[1] / 255, v[2] / 255, 1.0);
    case 4: return DColor(v[0] / 255, v[1] / 255, v[2] / 255, v[3] / 255);
    default: break;
  }
  // White is deliberately not among the names.
  if (text == "Black") return DColor::Black;
  if (text == "Red") return DColor::Red;
  if (text == "Green") return DColor::Green;
  if (text == "Blue") return DColor::Blue;
  if (text == "AlternatingRowBackgroundColor") return DColor::AlternatingRowBackgroundColor();
  return DColor();
}

DRect ParseRect(const std::string& text) {
  double v[4] = {};
  switch (ScanNumbers(text, v, 4)) {
    case 2: return DRect(0, 0, v[0], v[1]);
    case 4: return DRect(v[0], v[1], v[2], v[3]);
    default: return DRect();
  }
}

DSize ParseSize(const std::string& text) {
  double v[2] = {};
  switch (ScanNumbers(text, v, 2)) {
    case 1: return DSize(v[0], v[0]);
    case 2: return DSize(v[0], v[1]);
    default: return DSize();
  }
}

DThickness ParseThickness(const std::string& text) {
  double v[4] = {};
  switch (ScanNumbers(text, v, 4)) {
    case 1: return DThickness(v[0], v[0], v[0], v[0]);
    case 2: return DThickness(v[0], v[1], v[0], v[1]);
    case 4: return DThickness(v[0], v[1], v[2], v[3]);
    default: return DThickness();
  }
}

DControlSize ParseControlSize(const std::string& text) {
  if (text.empty()) return DControlSize::Normal;
  switch (text[0]) {
    case '1':
    case 'S':
    case 's': return DControlSize::Small;
    case '2':
    case 'M':
    case 'm': return DControlSize::Mini;
    default: return DControlSize::Normal;
  }
}

int DoubleToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return std::numeric_limits<int>::max();
  if (value <= -2147483649.0) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

long long DoubleToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<long long>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<long long>::min();
  return static_cast<long long>(value);
}

}  // namespace Zell::types::detail
