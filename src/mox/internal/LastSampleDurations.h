// Internal to the media layer, not part of its interface.
#pragma once
// The duration the sample table of a QuickTime or MP4 file gives each track's last sample, which FFmpeg
// 5.1 replaces, for a track without composition offsets, by the time to the end of the track's edit.
// Only the box headers and the last entry of each time-to-sample box are read; sizes are checked
// against their parents, so a damaged file gives no entries rather than a bad read.

#include <cstdint>
#include <vector>

namespace Quillmarsh::Mox::Av {

struct TrackLastSampleDuration {
  uint32_t trackId = 0;   // the track header's id (FFmpeg's AVStream::id for this demuxer)
  uint32_t duration = 0;  // in the media's time scale; 0 where the table gives the last sample none
};

std::vector<TrackLastSampleDuration> ReadLastSampleDurations(const char* path) noexcept;

}  // namespace Quillmarsh::Mox::Av
