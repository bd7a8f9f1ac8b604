// Internal to the media layer, not part of its interface.
// Reads the timed text of TTML documents (.xml: TTML and its older DFXP namespace; .itt: the same
// vocabulary timed in frames) over expat: `p`, `span` and `br` text in regions, clock, frame, tick
// and offset times under ttp:frameRate, ttp:frameRateMultiplier, ttp:subFrameRate and ttp:tickRate.
// Untrusted input: entity declarations, external entities and DTD loading are refused, files over
// kMaxTtmlBytes and documents past the caps are refused whole. Any thread; no shared state.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mox/base/Status.h"

namespace Quillmarsh::Mox::Av {

inline constexpr size_t kMaxTtmlBytes = size_t(32) << 20;
inline constexpr size_t kMaxTtmlCues = 100000;
inline constexpr size_t kMaxTtmlCueText = 64 * 1024;  // bytes of one cue's text
inline constexpr int kMaxTtmlDepth = 256;

struct TtmlRegion {
  std::string id;
  // tts:origin and tts:extent in percent of the root container; -1 when not given in percent.
  double originX = -1, originY = -1, width = -1, height = -1;
  std::string displayAlign;  // "before", "center", "after" or empty
  std::string textAlign;     // from the region's tts:textAlign, or empty
};

struct TtmlCue {
  double begin = 0;  // seconds
  double end = -1;   // seconds; -1 without an end (the cue lasts until the next)
  std::string text;  // UTF-8, lines joined by '\n'
  std::string region;
};

struct TtmlDocument {
  bool legacyNamespace = false;  // the older DFXP namespace: the format is 'dfxp', else 'ttml'
  std::vector<TtmlRegion> regions;
  std::vector<TtmlCue> cues;  // in document order

  const TtmlRegion* FindRegion(const std::string& id) const;
};

// Parses a document held in memory. On failure returns a non-zero status and says why in error;
// kErrUnsupported when the root is not a TTML `tt` element (not a TTML file at all).
Status ReadTtml(const char* data, size_t size, TtmlDocument& document, std::string& error);

// Reads and parses a file (kErrIO when it cannot be read, kErrDecoder over kMaxTtmlBytes).
Status ReadTtmlFile(const char* path, TtmlDocument& document, std::string& error);

// A TTML time expression in seconds (clock time hh:mm:ss[.frac], hh:mm:ss:ff[.sub], or an offset
// with h, m, s, ms, f or t); false when it is none.
struct TtmlTiming {
  double frameRate = 30;  // effective rate: ttp:frameRate times ttp:frameRateMultiplier
  double subFrameRate = 1;
  double tickRate = 1;
};
bool ParseTtmlTime(const std::string& text, const TtmlTiming& timing, double& seconds);

}  // namespace Quillmarsh::Mox::Av
