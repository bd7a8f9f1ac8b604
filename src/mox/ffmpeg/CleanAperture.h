#pragma once
// Reads the clean aperture ('clap') of each video track of a QuickTime or MP4 file, which FFmpeg 5.1
// does not export (internal). Only box headers and the sample descriptions are read; sizes are checked
// against their parents, so a damaged file gives no entries rather than a bad read.

#include <cstdint>
#include <vector>

#include "mox/base/Rectangle32.h"

namespace Quillmarsh::Mox::av {

struct TrackCleanAperture {
  uint32_t trackId = 0;    // the track header's id (FFmpeg's AVStream::id for this demuxer)
  Rectangle32 insets;      // top, bottom, left, right, in pixels
};

std::vector<TrackCleanAperture> ReadCleanApertures(const char* path) noexcept;

// Insets of a clean aperture of cleanWidth × cleanHeight centred with the given offsets (pixels, from
// the centre) in a picture of width × height; zeros when the aperture does not fit.
Rectangle32 CleanApertureInsets(double width, double height, double cleanWidth, double cleanHeight,
                                double horizontalOffset, double verticalOffset) noexcept;

}  // namespace Quillmarsh::Mox::av
