// Internal to the media layer, not part of its interface.
// What a reader needs to know of its track when the asset reader creates it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mox/time/CTimeCode.h"

namespace Quillmarsh::Mox {
class MediaIndex;
}

namespace Quillmarsh::Mox::Av {

struct TrackSource {
  std::string path;      // UTF-8 local path
  int streamIndex = -1;  // FFmpeg stream index in the file
  // The stream timestamp of track time 0 as the indexer counts it (empty: the reader's own demuxer's
  // start of the stream).
  std::optional<int64_t> streamStart;
  // Track time scale and frame duration the indexer reports (0 when unknown: derived from the stream).
  long long timeScale = 0;
  int64_t frameDuration = 0;
  // Current indexed length in track units, and whether indexing has finished. Empty: the whole file is known.
  std::function<int64_t()> indexedLength;
  std::function<bool()> indexingFinished;
  bool IndexingFinished() const { return !indexingFinished || indexingFinished(); }
  // The track's packet index as the asset reader reads it, straight through (null: none).
  std::shared_ptr<const MediaIndex> index;
  // Audio: the label of a channel as the indexer reports it (empty: every label 0), and the track's
  // channel count (0: the decoder's).
  std::function<int32_t(int32_t channel)> channelLabel;
  int32_t channels = 0;
  // Video: the time code of the frame at a track time (empty or a failure: the track has none).
  std::function<Status(int64_t time, CTimeCode& out)> timeCodeAt;
};

}  // namespace Quillmarsh::Mox::Av
