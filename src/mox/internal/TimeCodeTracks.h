// Internal to the media layer, not part of its interface.
#pragma once
// Reads the time-code ('tmcd') tracks of a QuickTime file whole. FFmpeg 5.1 exports only the
// first sample of such a track; a track with several samples restarts the count at each (a break: the
// movie was cut together from sources with their own time codes). Bounded: at most kMaxSamples samples,
// every read checked against its box; a damaged track is left out.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quillmarsh::Mox::Av {

struct TimeCodeTrack {
  static constexpr size_t kMaxSamples = 1u << 20;
  static constexpr uint32_t kDropFrame = 0x0001;

  struct Sample {
    int64_t start = 0;      // media time of the sample, in timeScale units
    int64_t duration = 0;
    uint32_t frame = 0;     // the frame count the time code restarts from
  };

  uint32_t trackId = 0;
  std::vector<uint32_t> videoTrackIds;  // video tracks whose 'tref' names this track
  uint32_t flags = 0;
  uint32_t timeScale = 0;               // of the time-code description
  uint32_t frameDuration = 0;
  uint32_t framesPerSecond = 0;         // nominal
  uint32_t mediaTimeScale = 0;          // of the track's media ('mdhd'), the unit of the sample times
  std::vector<Sample> samples;
};

std::vector<TimeCodeTrack> ReadTimeCodeTracks(const char* path) noexcept;

}  // namespace Quillmarsh::Mox::Av
