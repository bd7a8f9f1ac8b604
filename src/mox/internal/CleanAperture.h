// Internal to the media layer, not part of its interface.
#pragma once
// Reads the clean aperture ('clap') of each video track of a QuickTime or MP4 file, which FFmpeg 5.1
// does not export, and the channel descriptions of audio tracks' 'chan' boxes, which it turns into a
// layout only when every label has a position of its own. Only box headers and the sample descriptions are read; sizes are checked
// against their parents, so a damaged file gives no entries rather than a bad read.

#include <cstdint>
#include <vector>

#include "mox/base/Rectangle32.h"

namespace Quillmarsh::Mox::Av {

struct TrackCleanAperture {
  uint32_t trackId = 0;    // the track header's id (FFmpeg's AVStream::id for this demuxer)
  Rectangle32 insets;      // top, bottom, left, right, in pixels
};

std::vector<TrackCleanAperture> ReadCleanApertures(const char* path) noexcept;

// Insets of a clean aperture of cleanWidth × cleanHeight centred with the given offsets (pixels, from
// the centre) in a picture of width × height; zeros when the aperture does not fit.
Rectangle32 CleanApertureInsets(double width, double height, double cleanWidth, double cleanHeight,
                                double horizontalOffset, double verticalOffset) noexcept;

struct TrackChannelLabels {
  uint32_t trackId = 0;
  std::vector<int32_t> labels;  // our label numbers (0 for a QuickTime label we do not name)
};

// The audio tracks whose 'chan' box describes its channels one by one.
std::vector<TrackChannelLabels> ReadChannelLabels(const char* path) noexcept;

}  // namespace Quillmarsh::Mox::Av
