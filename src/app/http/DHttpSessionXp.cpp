/*
 * Turns time limits into bounded milliseconds and checks headers before they are sent.
 */
#include "app/http/DHttpSessionXp.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace Zell {

int DHttpSessionXp::TimeLimitMilliseconds(double seconds) {
  const double milliseconds = seconds * 1000.0;
  // NaN is caught here because converting it to int is undefined; 0.0015 s gives 1.5 and truncates
  // to 1.
  if (std::isnan(milliseconds) || milliseconds < 1.0) return 1;
  if (milliseconds >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(milliseconds);
}

int DHttpSessionXp::WaitMilliseconds(double seconds) {
  const int limit = TimeLimitMilliseconds(seconds);
  // Comparing before adding avoids signed overflow near INT_MAX.
  return limit > INT_MAX - 100 ? INT_MAX : limit + 100;
}

bool DHttpSessionXp::IsValidHeader(const std::string& name, const std::string& value) {
  if (name.empty()) return false;
  for (const char c : name) {
    // strchr also matches the terminating NUL, hence the separate test.
    const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
    if (!token) return false;
  }
  for (const char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

}  // namespace Zell
