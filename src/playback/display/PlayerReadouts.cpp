#include "playback/display/PlayerReadouts.h"

#include <algorithm>
#include <cmath>

#include "core/util/Localize.h"

namespace Tavrel {

namespace {

constexpr double kTicksPerSecond = 10000000.0;
constexpr double kLongestSeconds = 2147483647.0;
constexpr const char* kNoTimeCode = "--:--:--:--";
constexpr int64_t kTicksPerHundredth = 100000;

void AppendTwoDigits(std::string& text, int value) {
  if (value < 10) text += '0';
  text += std::to_string(value);
}

// Width of a clock read-out: a hour digits and b other characters at 4 units each, plus the margin.
double ClockWidth(int a, int b) { return 4.0 * (a + 2 * b) + 10.0; }

double FrameWidth(int digits) { return 8.0 * digits + 10.0; }

// "[-][h:]mm:ss" of whole seconds, with ".cc" when hundredths are given.
std::string ClockText(int32_t t, int hundredths, bool withHundredths, bool negative) {
  const int32_t h = t / 3600;
  const int32_t m = (t - 3600 * h) / 60;
  const int32_t s = t % 60;
  std::string text;
  if (negative) text += '-';
  if (h > 0) text += std::to_string(h) + ":";
  AppendTwoDigits(text, m);
  text += ':';
  AppendTwoDigits(text, s);
  if (withHundredths) {
    text += '.';
    AppendTwoDigits(text, hundredths);
  }
  return text;
}

// The clock text of a count of hundredths of a second (not below 0).
std::string FormatHundredths(int64_t hundredths, bool negative) {
  hundredths = std::max<int64_t>(hundredths, 0);
  if (hundredths / 100 > static_cast<int64_t>(kLongestSeconds)) return "--:--";
  return ClockText(static_cast<int32_t>(hundredths / 100), static_cast<int>(hundredths % 100), true, negative);
}

}  // namespace

std::string FormatClockTime(double seconds, bool hundredths, bool negative) {
  if (seconds > kLongestSeconds) return "--:--";
  // A negative time reads as its magnitude behind the sign, never as negative fields.
  if (seconds < 0.0) {
    negative = true;
    seconds = seconds < -kLongestSeconds ? kLongestSeconds : -seconds;
  }
  const auto t = static_cast<int32_t>(seconds);
  return ClockText(t, hundredths ? static_cast<int>((seconds - t) * 100.0) : 0, hundredths, negative);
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

TimeReadouts ClockReadouts(int64_t startTicks, int64_t endTicks, int64_t positionTicks, bool remaining) {
  const int64_t range = std::max<int64_t>(endTicks - startTicks, 0);
  const int64_t elapsed = std::clamp<int64_t>(positionTicks - startTicks, 0, range);
  // Cut to hundredths first, in integers: both read-outs show the same rounding, and no binary
  // fraction turns 0.29 s into 00:00.28.
  const int64_t total = range / kTicksPerHundredth;
  const int64_t shown = elapsed / kTicksPerHundredth;
  const bool isLong = range / kTicksPerSecond >= 3600.0;
  const int a = isLong ? 3 : 2;
  const int b = isLong ? 7 : 6;

  TimeReadouts out;
  out.current = {FormatHundredths(shown, false), ClockWidth(a, b), true};
  out.other.minWidth = ClockWidth(a, remaining ? b + 1 : b);
  out.other.enabled = true;
  out.other.title = remaining ? FormatHundredths(total - shown, true) : FormatHundredths(total, false);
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
    // The frame shown and the frames left make the total, as the clock's two read-outs do.
    out.other = {FormatFrameCount(std::max<int64_t>(total - current, 0), true), FrameWidth(digits + 1), true};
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

ReadoutSizing SizeReadouts(int64_t rangeTicks, std::optional<int64_t> totalFrames) {
  // Every digit as a zero: a proportional font's widest figures are no wider.
  const auto zeros = [](std::string text) {
    for (char& c : text)
      if (c >= '1' && c <= '9') c = '0';
    return text;
  };
  const TimeReadouts clock = ClockReadouts(0, rangeTicks, 0, true);
  const TimeReadouts clockTotal = ClockReadouts(0, rangeTicks, 0, false);
  ReadoutSizing out;
  out.width1 = clock.current.minWidth;
  out.width2 = std::max(clock.other.minWidth, clockTotal.other.minWidth);
  out.titles1 = zeros(clockTotal.other.title);
  out.titles2 = zeros(clock.other.title);
  if (totalFrames) {
    FrameReadoutInput in;
    in.frameDuration = 1;
    in.range = std::max<int64_t>(*totalFrames, 0);
    in.lastDrawnFrame = 0;
    in.remaining = true;
    const TimeReadouts frames = FrameReadouts(in);
    const TimeReadouts code = TimeCodeReadouts(std::nullopt, 25.0, 0);
    out.width1 = std::max({out.width1, frames.current.minWidth, code.current.minWidth});
    out.width2 = std::max(out.width2, frames.other.minWidth);
    // Drop-frame codes mark their frames with ';'.
    out.titles1 += "\n" + zeros(FormatFrameCount(in.range)) + "\n" + zeros(code.current.title) + "\n00:00:00;00";
    out.titles2 += "\n" + zeros(frames.other.title);
  }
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
