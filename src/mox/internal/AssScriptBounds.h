// Internal to the media layer, not part of its interface.
// What one render of a subtitle script may cost, bounded by construction: libass is given only what
// this code writes. After libass has loaded a track, its play and layout resolutions are held near
// the picture's, its styles' sizes are held, and every event's text is written anew: each override
// tag read as libass reads it (names by prefix, arguments after white space or in parentheses) and
// written back in one plain spelling with its value held to its cap, tags it cannot name dropped,
// drawings and vector clips rewritten with their points held near the play area. The ink all events
// of the render may draw (their glyphs' and drawings' boxes in picture pixels, with borders and blur)
// and their glyphs are counted against one budget; what lies beyond it is not drawn. Ordinary
// scripts are within every cap and draw as they did.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <ass/ass_types.h>
}

namespace Quillmarsh::Mox::Av {

// The events one render draws at most, and the bytes of one event's line or of a script's header.
inline constexpr size_t kMaxAssEvents = 256;
inline constexpr size_t kMaxAssEventBytes = 64 << 10;
inline constexpr size_t kMaxAssHeaderBytes = 8 << 20;

// The sizes one render of a track may draw at, in the track's units unless said otherwise.
struct AssLimits {
  double playResX = 384, playResY = 288;
  double fontSize = 288;            // font sizes and spacing
  double border = 28.8;             // borders and shadows, in border units
  double blur = 28.8;               // blur, in layout units
  double reachX = 0, reachY = 0;    // positions within -reach .. playRes + reach
  double drawingReach = 0;          // drawing points within +-drawingReach (at \p1)
  double pixelsX = 1, pixelsY = 1;  // picture pixels per unit
  double borderPixels = 1;          // picture pixels per border unit
  double blurPixels = 1;            // picture pixels per blur unit
};

// What all the events of one render may still draw together; spent as their texts are bounded.
struct AssBudget {
  double ink = 0;     // picture pixels of glyph and drawing boxes
  size_t glyphs = 0;  // characters and drawing points
  size_t tags = 0;
  std::vector<std::string> fonts;  // the families the styles and the events ask for
  size_t fontsLeft = 0;            // the families \fn may still add
  bool spent = false;              // something was left undrawn
};
// The families the styles of one script, and the \fn tags of one render, may ask for.
inline constexpr size_t kMaxAssFonts = 16;

// Holds the loaded track's play and layout resolutions and its styles for a picture of width x
// height, and gives the limits that follow.
AssLimits BoundAssTrackHeader(ASS_Track& track, int width, int height);
// The budget of one render at width x height.
AssBudget AssBudgetFor(int width, int height);
// The event's text as it is given to libass: rewritten as above within the limits, its ink and
// glyphs taken from the budget (the event's style sets the sizes it starts with).
std::string BoundAssText(std::string_view text, const ASS_Track& track, const ASS_Style& style, const AssLimits& limits,
                         AssBudget& budget);
// Everything above for a loaded track: header, styles and every event's text. The budget left.
AssBudget BoundAssTrack(ASS_Track& track, int width, int height);

}  // namespace Quillmarsh::Mox::Av
