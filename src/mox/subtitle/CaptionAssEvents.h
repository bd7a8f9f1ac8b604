// Internal to the media layer, not part of its interface.
// All text subtitles are drawn by libass: the cues of the 708 decoder and the TTML reader become ASS
// event lines (ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV, Effect, Text: the form
// FFmpeg's text decoders give) of the renderer's default script, placed by window anchor or region.
#pragma once

#include <string>

#include "mox/subtitle/Cea708Decoder.h"
#include "mox/subtitle/TtmlReader.h"

namespace Quillmarsh::Mox::Av {

// The play resolution of the renderer's default script, in which the events are placed.
inline constexpr int kAssPlayResX = 384;
inline constexpr int kAssPlayResY = 288;

// Text as ASS event text: override braces and backslashes kept literal, lines joined by \N.
std::string AssEscape(const std::string& text);

// A 708 window's cue: aligned by its anchor point at its anchor (percent when relative, else on the
// 210 x 75 anchor grid of a 16:9 picture).
std::string Cea708AssEvent(const Cea708Cue& cue, int readOrder);

// A TTML cue in its region (null: the default bottom-centred style): placed at the region's edge that
// its displayAlign names and the centre of its width.
std::string TtmlAssEvent(const TtmlCue& cue, const TtmlRegion* region, int readOrder);

}  // namespace Quillmarsh::Mox::Av
