#pragma once
// The zoom arithmetic of the player window: the window's content is the video at a scale above the
// control row, so a content size for scale s is (natural width × s, natural height × s + row height).
// Sizes in device-independent units; a size with a side of 0 or less is no limit. Any thread.

#include <optional>

#include "core/values/DSize.h"

namespace Tavrel {

// A scale and the content size that shows the video at it.
struct WindowScaleFit {
  double scale = 0.0;
  Zell::DSize content;
};

// The video's natural size: the display size, else the size the window's minimum leaves for it, else
// 640 × 360.
Zell::DSize NaturalVideoSize(const Zell::DSize& displaySize, const std::optional<Zell::DSize>& windowMinSize,
                             double rowHeight);

// The scale the content shows, rounded to sixteenths, the smaller of the two directions.
double ScaleOfContent(const Zell::DSize& content, const Zell::DSize& natural, double rowHeight);

// The scale raised to fit the window's minimum, then lowered to fit the usable frame (the screen wins),
// with its content size; empty for a scale of 0 or less.
std::optional<WindowScaleFit> FitWindowScale(double scale, const Zell::DSize& natural, double rowHeight,
                                             const Zell::DSize& minSize, const Zell::DSize& usable);

// The next zoom step from current up (direction > 0) or down (< 0): quarters, halves above 1; a scale
// between two steps snaps to the next one in the direction; never below 0.25. Direction 0: current.
double NextWindowScale(double current, int direction);

// Whether a content can grow (direction > 0, the usable frame allows it) or shrink (< 0, it is larger
// than the minimum in both sides). The caller also checks that the window is resizable at all.
bool CanStepContent(int direction, const Zell::DSize& content, const Zell::DSize& minSize, const Zell::DSize& usable);

// Whether the video shows at the scale, within half a unit in both directions.
bool IsVideoAtScale(const Zell::DSize& videoDisplaySize, const Zell::DSize& natural, double scale);

// The window's minimum size for a width (the minimum's own width when width is 0 or less): the width and
// the height the video needs at it above the row, both rounded up.
Zell::DSize MinSizeForWidth(double width, const Zell::DSize& minSize, const Zell::DSize& natural, double rowHeight);

}  // namespace Tavrel
