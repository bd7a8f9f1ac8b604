#pragma once
// The texts and widths of the player window's read-outs (the two time buttons and the speed row),
// computed from plain numbers so that the window only copies them into its views. Any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "mox/time/CTimeCode.h"

namespace Tavrel {

// "[-][h:]mm:ss[.cc]"; hours only when there are any, "--:--" beyond the 32-bit range of seconds.
std::string FormatClockTime(double seconds, bool hundredths, bool negative = false);
// "%1$lld F" (with a leading "-" when negative is set); "-- F" for a negative count.
std::string FormatFrameCount(int64_t count, bool negative = false);
// The time code's text with ';' before drop-frame frames.
std::string FormatTimeCode(const Quillmarsh::Mox::CTimeCode& code);

// Digits reserved for a frame count read-out of total frames: two more than the count has, at least 4.
int FrameCountDigits(int64_t total);

// What one time button shows.
struct TimeReadout {
  std::string title;
  double minWidth = 0.0;
  bool enabled = false;
};

struct TimeReadouts {
  TimeReadout current;  // "Timecode1"
  TimeReadout other;    // "Timecode2": duration or remaining time
};

// The clock format ("hmsf"); all values in ticks (10,000,000 per second). The remaining time is the
// total less the elapsed time as both are shown, so that the two read-outs always add up.
TimeReadouts ClockReadouts(int64_t startTicks, int64_t endTicks, int64_t positionTicks, bool remaining);

// The frame-count format ("frames"); all values in the video's time scale. lastDrawnFrame is the absolute
// number of the frame last drawn, or empty when none was drawn yet (the position then counts).
struct FrameReadoutInput {
  int64_t start = 0;
  int64_t range = 0;
  int64_t position = 0;
  int64_t frameDuration = 0;
  std::optional<int64_t> lastDrawnFrame;
  bool remaining = false;
};
TimeReadouts FrameReadouts(const FrameReadoutInput& in);

// The time-code format ("timecode"). drawnCode is the code carried by the frame last drawn; otherwise,
// with a frame rate (frames per second, above 0) the code is counted from frameIndex; without one, or
// beyond the 32-bit range of frames, the text is "--:--:--:--".
TimeReadouts TimeCodeReadouts(const std::optional<Quillmarsh::Mox::CTimeCode>& drawnCode,
                              std::optional<double> framesPerSecond, int64_t frameIndex);

// The size the two time buttons keep whatever they show: the widest width of every format and of both
// states of the second button (total or remaining), and the widest texts of those formats (digits as
// zeros) for the window to measure in its font. rangeTicks is the play range; totalFrames is there
// only when frames and time codes can be shown (a video reader).
struct ReadoutSizing {
  double width1 = 0.0;
  double width2 = 0.0;
  std::string titles1;  // one a line
  std::string titles2;
};
ReadoutSizing SizeReadouts(int64_t rangeTicks, std::optional<int64_t> totalFrames);

// The speed row: shown only when show is set and the speed is neither 0 nor 1.
struct SpeedReadout {
  bool visible = false;
  std::string text;       // "½x" below one times, else the whole times ("4x")
  std::string imageName;  // "SpeedBwd" for a negative speed, else "SpeedFwd"
};
SpeedReadout SpeedReadoutFor(double speed, bool show);

}  // namespace Tavrel
