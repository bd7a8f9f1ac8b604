#include "mox/subtitle/CaptionAssEvents.h"

#include <algorithm>
#include <cstdio>

namespace Quillmarsh::Mox::Av {

namespace {

// A/708 anchor points (0 top left ... 8 bottom right) as ASS numpad alignments.
constexpr int kAlignment[9] = {7, 8, 9, 4, 5, 6, 1, 2, 3};

std::string Event(int readOrder, const std::string& overrides, const std::string& text) {
  return std::to_string(readOrder) + ",0,Default,,0,0,0,," + overrides + AssEscape(text);
}

std::string Placed(int alignment, double x, double y) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "{\\an%d\\pos(%.0f,%.0f)}", alignment, x, y);
  return buffer;
}

}  // namespace

std::string AssEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\N"; break;
      case '\\':
      case '{':
      case '}':  // as FFmpeg's text decoders escape them
        out += '\\';
        out += c;
        break;
      case '\r': break;
      default: out += c;
    }
  }
  return out;
}

std::string Cea708AssEvent(const Cea708Cue& cue, int readOrder) {
  const int point = std::clamp(cue.anchorPoint, 0, 8);
  double x = 0, y = 0;
  if (cue.relative) {
    x = std::clamp(cue.anchorHorizontal, 0, 99) * kAssPlayResX / 100.0;
    y = std::clamp(cue.anchorVertical, 0, 99) * kAssPlayResY / 100.0;
  } else {
    x = std::clamp(cue.anchorHorizontal, 0, 209) * kAssPlayResX / 210.0;
    y = std::clamp(cue.anchorVertical, 0, 74) * kAssPlayResY / 75.0;
  }
  return Event(readOrder, Placed(kAlignment[point], x, y), cue.text);
}

std::string TtmlAssEvent(const TtmlCue& cue, const TtmlRegion* region, int readOrder) {
  if (!region || region->originX < 0 || region->originY < 0) return Event(readOrder, "", cue.text);
  const double width = region->width >= 0 ? region->width : 100 - region->originX;
  const double height = region->height >= 0 ? region->height : 100 - region->originY;
  const double x = (region->originX + width / 2) * kAssPlayResX / 100.0;
  double y = region->originY;
  int alignment = 8;  // "before": the region's top
  if (region->displayAlign == "after") {
    alignment = 2;
    y += height;
  } else if (region->displayAlign == "center") {
    alignment = 5;
    y += height / 2;
  }
  return Event(readOrder, Placed(alignment, x, y * kAssPlayResY / 100.0), cue.text);
}

}  // namespace Quillmarsh::Mox::Av
