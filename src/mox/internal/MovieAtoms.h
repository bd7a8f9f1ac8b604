// Internal to the media layer, not part of its interface.
// Edits of a finished QuickTime movie that FFmpeg's muxer cannot make: a clean-aperture ('clap') box
// in a video track's sample description, and a channel-layout ('chan') box in an audio track's. The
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

}  // namespace Quillmarsh::Mox::Av
