// Internal to the media layer, not part of its interface.
// Edits of a finished QuickTime movie that FFmpeg's muxer cannot make: a clean-aperture ('clap') box
// in a video track's sample description, a channel-layout ('chan') box in an audio track's, the
// end of a track's edit list and a language beyond the old Macintosh codes. The
// movie box must be the file's last top-level box (the muxer writes it after the media data), so that
// growing it moves no chunk offset.
#pragma once

#include <cstdint>
#include <vector>

#include "mox/base/Rectangle32.h"
#include "mox/base/Status.h"

namespace Quillmarsh::Mox::Av {

struct TrackCleanApertureEdit {
  uint32_t trackId = 0;  // the track header's id
  Rectangle32 insets;    // top, bottom, left, right in pixels of the coded picture
};

// Writes (or replaces) the 'clap' box of each named video track. kOK when every edit was made.
Status WriteCleanApertures(const char* path, const std::vector<TrackCleanApertureEdit>& edits) noexcept;

struct TrackChannelLabelEdit {
  uint32_t trackId = 0;
  std::vector<int32_t> labels;  // our label numbers, one per channel
};

// Writes (or replaces) the 'chan' box of each named audio track with one description per channel, so
// that any list of labels survives (dual mono, "Unused", a reordered pair), not only FFmpeg's layouts.
Status WriteChannelLabels(const char* path, const std::vector<TrackChannelLabelEdit>& edits) noexcept;

struct TrackEditEndEdit {
  uint32_t trackId = 0;
  uint32_t handler = 0;  // not 0: every track of this handler type too (the time code of a video)
  int64_t duration = 0;  // how long the track shows, in units of scale
  int64_t scale = 1;
};

// Ends each named track's edit list (and its track header) after the duration, where the track holds
// samples beyond it that only serve as references of earlier pictures; the movie header's duration
// follows its longest track. Only shortens: a track shorter than the duration keeps its own.
Status WriteEditEnds(const char* path, const std::vector<TrackEditEndEdit>& edits) noexcept;

struct TrackLanguageEdit {
  uint32_t trackId = 0;
  char code[3] = {};  // ISO 639-2/T: three letters a to z
};

// Writes each named track's language into its media header as QuickTime's packed ISO 639-2/T code:
// FFmpeg writes a movie's language only where the old Macintosh language codes name it (not German
// as "deu", Swedish, Dutch ...) and leaves the others unspecified.
Status WriteLanguages(const char* path, const std::vector<TrackLanguageEdit>& edits) noexcept;

}  // namespace Quillmarsh::Mox::Av
