#include "playback/display/PlayerReadouts.h"

#include <algorithm>
#include <cmath>

#include "core/util/Localize.h"

namespace Tavrel {

namespace {

constexpr double kTicksPerSecond = 10000000.0;
constexpr double kLongestSeconds = 2147483647.0;
constexpr const char* kNoTimeCode = "--:--:--:--";

void AppendTwoDigits(std::string& text, int value) {
  if (value < 10) text += '0';
  text += std::to_string(value);
}

// Width of a clock read-out: a hour digits and b other characters at 4 units each, plus the margin.
double ClockWidth(int a, int b) { return 4.0 * (a + 2 * b) + 10.0; }

double FrameWidth(int digits) { return 8.0 * digits + 10.0; }

}  // namespace

std::string FormatClockTime(double seconds, bool hundredths, bool negative) {
  if (seconds > kLongestSeconds) return "--:--";
  // A negative time reads as its magnitude behind the sign, never as negative fields.
  if (seconds < 0.0) {
    negative = true;
    seconds = seconds < -kLongestSeconds ? kLongestSeconds : -seconds;
  }
  const auto t = static_cast<int32_t>(seconds);
  const int32_t h = t / 3600;
  const int32_t m = (t - 3600 * h) / 60;
  const int32_t s = t % 60;
  std::string text;
  if (negative) text += '-';
  if (h > 0) text += std::to_string(h) + ":";
  AppendTwoDigits(text, m);
  text += ':';
  AppendTwoDigits(text, s);
  if (hundredths) {
    text += '.';
    AppendTwoDigits(text, static_cast<int>((seconds - t) * 100.0));
  }
  return text;
}

std::string FormatFrameCount(int64_t count, bool negative) {
  if (count < 0) return "-- F";
  return negative ? Zell::LocalizeFormat("-%1$lld F", static_cast<long long>(count))
                  : Zell::LocalizeFormat("%1$lld F", static_cast<long long>(count));
}

std::string FormatTimeCode(const Quillmarsh::Mox::CTimeCode& code) {
  char buffer[Quillmarsh::Mox::CTimeCode::kStringSize];
  return code.ToString(buffer, ';');
}

int FrameCountDigits(int64_t total) {
  // Two more than the count's decimal digits; counted on integers, so no logarithm of 0 and no
  // rounding at powers of ten.
  if (total < 1) return 4;
  int digits = 0;
  for (int64_t rest = total; rest > 0; rest /= 10) ++digits;
  return digits + 2 < 4 ? 4 : digits + 2;
}

TimeReadouts ClockReadouts(int64_t startTicks, int64_t endTicks, int64_t positionTicks, int64_t frameTicks,
                           bool remaining) {
  const int64_t range = endTicks - startTicks;
  const int64_t elapsed = std::max<int64_t>(positionTicks - startTicks, 0);
  const int64_t left = std::max<int64_t>(range - elapsed - frameTicks, 0);
  const double rangeSeconds = range / kTicksPerSecond;
  const bool isLong = rangeSeconds >= 3600.0;
  const int a = isLong ? 3 : 2;
  const int b = isLong ? 7 : 6;

  TimeReadouts out;
  out.current = {FormatClockTime(elapsed / kTicksPerSecond, true), ClockWidth(a, b), true};
  out.other.minWidth = ClockWidth(a, remaining ? b + 1 : b);
  out.other.enabled = true;
  out.other.title =
      remaining ? FormatClockTime(left / kTicksPerSecond, true, true) : FormatClockTime(rangeSeconds, true);
  return out;
}

TimeReadouts FrameReadouts(const FrameReadoutInput& in) {
  // Without a frame duration nothing can be counted: every count is 0 rather than a division by zero.
  const int64_t fd = in.frameDuration;
  const int64_t startFrame = fd > 0 ? in.start / fd : 0;
  const int64_t total = fd > 0 ? in.range / fd : 0;
  const int digits = FrameCountDigits(total);
  int64_t current = in.lastDrawnFrame ? *in.lastDrawnFrame : (fd > 0 ? in.position / fd : 0);
  current = std::max<int64_t>(current - startFrame, 0);

  TimeReadouts out;
  out.current = {FormatFrameCount(current), FrameWidth(digits), true};
  if (in.remaining) {
    out.other = {FormatFrameCount(std::max<int64_t>(total - current - 1, 0), true), FrameWidth(digits + 1), true};
  } else {
    out.other = {FormatFrameCount(total), FrameWidth(digits), true};
  }
  return out;
}

TimeReadouts TimeCodeReadouts(const std::optional<Quillmarsh::Mox::CTimeCode>& drawnCode,
                              std::optional<double> framesPerSecond, int64_t frameIndex) {
  TimeReadouts out;
  out.current.minWidth = 86.0;
  out.current.enabled = true;
  if (drawnCode) {
    out.current.title = FormatTimeCode(*drawnCode);
  } else if (!framesPerSecond || !(*framesPerSecond > 0.0) || frameIndex > 2147483647) {
    out.current.title = kNoTimeCode;
  } else {
    Quillmarsh::Mox::CTimeCode code(*framesPerSecond, false);
    code.FromFrames(frameIndex);
    out.current.title = FormatTimeCode(code);
  }
  out.other = {std::string(), 0.0, false};
  return out;
}

SpeedReadout SpeedReadoutFor(double speed, bool show) {
  SpeedReadout out;
  if (!show || speed == 0.0 || speed == 1.0) return out;
  out.visible = true;
  const double size = std::fabs(speed);
  out.text = size < 1.0 ? Zell::Localize("½x") : Zell::LocalizeFormat("%1$dx", static_cast<int>(std::trunc(size)));
  out.imageName = speed < 0.0 ? "SpeedBwd" : "SpeedFwd";
  return out;
}

}  // namespace Tavrel
