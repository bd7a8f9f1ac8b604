#include "playback/display/WindowScale.h"

#include <algorithm>
#include <cmath>

namespace Tavrel {

namespace {

double ToSixteenths(double scale) { return std::floor(scale * 16.0 + 0.5) / 16.0; }

}  // namespace

Zell::DSize NaturalVideoSize(const Zell::DSize& displaySize, const std::optional<Zell::DSize>& windowMinSize,
                             double rowHeight) {
  if (displaySize.width > 0.0 && displaySize.height > 0.0) return displaySize;
  if (windowMinSize) {
    const Zell::DSize fromWindow(windowMinSize->width + 2.0, windowMinSize->height - rowHeight);
    if (fromWindow.width > 0.0 && fromWindow.height > 0.0) return fromWindow;
  }
  return {640.0, 360.0};
}

double ScaleOfContent(const Zell::DSize& content, const Zell::DSize& natural, double rowHeight) {
  const double horizontal = ToSixteenths(content.width / natural.width);
  const double vertical = ToSixteenths((content.height - rowHeight) / natural.height);
  return std::min(horizontal, vertical);
}

std::optional<WindowScaleFit> FitWindowScale(double scale, const Zell::DSize& natural, double rowHeight,
                                             const Zell::DSize& minSize, const Zell::DSize& usable) {
  if (!(scale > 0.0)) return std::nullopt;
  if (!minSize.IsEmpty()) {
    if (minSize.width > natural.width * scale) scale = minSize.width / natural.width;
    if (minSize.height - rowHeight > natural.height * scale) scale = (minSize.height - rowHeight) / natural.height;
  }
  if (!usable.IsEmpty()) {
    if (natural.width * scale > usable.width) scale = usable.width / natural.width;
    if (natural.height * scale > usable.height - rowHeight) scale = (usable.height - rowHeight) / natural.height;
  }
  return WindowScaleFit{scale, Zell::DSize(natural.width * scale, natural.height * scale + rowHeight)};
}

double NextWindowScale(double current, int direction) {
  if (direction == 0) return current;
  const double step = current > 1.0 || (current == 1.0 && direction > 0) ? 0.5 : 0.25;
  double next = direction > 0 ? std::ceil(current / step) * step : std::floor(current / step) * step;
  if (next == current) next = current + (direction > 0 ? step : -step);
  return next < 0.25 ? 0.25 : next;
}

bool CanStepContent(int direction, const Zell::DSize& content, const Zell::DSize& minSize, const Zell::DSize& usable) {
  if (direction == 0) return false;
  if (direction < 0) {
    return minSize.IsEmpty() || (content.width > minSize.width && content.height > minSize.height);
  }
  return usable.IsEmpty() || (content.width < usable.width && content.height < usable.height);
}

bool IsVideoAtScale(const Zell::DSize& videoDisplaySize, const Zell::DSize& natural, double scale) {
  return std::fabs(videoDisplaySize.width - natural.width * scale) <= 0.5 &&
         std::fabs(videoDisplaySize.height - natural.height * scale) <= 0.5;
}

Zell::DSize MinSizeForWidth(double width, const Zell::DSize& minSize, const Zell::DSize& natural, double rowHeight) {
  const double w = std::ceil(width > 0.0 ? width : minSize.width);
  return {w, std::ceil(natural.height / natural.width * w + rowHeight)};
}

}  // namespace Tavrel
