// Internal to the media layer, not part of its interface.
// The scan behind a subtitle converter: it reads one track of a file with a demuxer of its own and
// decodes every event once into the converter's store (the timeline and the events' ASS lines).
// Sources: a subtitle stream (text through FFmpeg's decoders, 608 byte pairs through the channel filter
// and FFmpeg's 608 decoder), the captions a video stream carries (608 channels or 708 services), or a
// TTML document.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mox/base/Status.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"
#include "mox/subtitle/SubtitleTimeline.h"

namespace Quillmarsh::Mox::Av {

struct SubtitleSource {
  enum class Kind { kSubtitleStream, kCaptions, kTtml };
  Kind kind = Kind::kSubtitleStream;
  std::string path;
  int streamIndex = -1;          // the subtitle stream, or the video stream of captions
  int fallbackStreamIndex = -1;  // captions: the file's 'c608' stream, read when the video carries none
  long long timeScale = 1000;    // units of the samples: the track's (captions: the video's)
  int64_t duration = 0;          // in those units; 0 when not known (the last event's end is taken)
  // Sample times count from the player's time 0, the start of the file's video track: its stream and
  // the stream timestamp the asset reader found it to start at (empty: the demuxer's start of the
  // first video stream).
  int videoStreamIndex = -1;
  std::optional<int64_t> videoStart;
};

// Caption channels: 0-3 are CC1-CC4, 10-15 the 708 services 1-6.
inline constexpr int kFirst708Channel = 10;
inline constexpr int kLast708Channel = 15;
bool IsCaptionChannel(int32_t channel) noexcept;

// What a scan found, for readers on other threads. Thread-safe: every member takes the mutex.
class ScannedSubtitles {
 public:
  // Memory the events may hold at most: a two-hour bitmap track stays within it, a damaged track
  // keeps its first events.
  static constexpr size_t kMaxKeptBytes = size_t(64) << 20;

  struct Event {
    int64_t start = 0;  // track units
    std::string line;   // ASS event line; empty for a bitmap event
    std::vector<CSubtitleGraphicsDataReference::BitmapRect> bitmaps;
  };

  void SetHeader(std::string header);
  // The picture bitmap events are placed in.
  void SetPictureSize(int32_t width, int32_t height);
  void GetPictureSize(int32_t& width, int32_t& height) const;
  // An event of [start, end) (end < 0: until the next); false when the store is full (by count or
  // by kMaxKeptBytes).
  bool Add(int64_t start, int64_t end, Event event);
  // Bytes the stored events hold: their records, lines, palettes and packed runs.
  size_t KeptBytes() const;
  void SetScanned(int64_t time) { timeline_.SetScanned(time); }
  void Finish(int64_t duration, Status status);
  bool IsFinished() const { return timeline_.IsFinished(); }
  // Blocks until Finish (timeout in milliseconds, negative = none); kErrTimedOut.
  Status WaitFinished(int64_t timeoutMs) const;

  Status Find(int64_t time, SubtitleTimeline::Interval& interval) const { return timeline_.Find(time, interval); }
  std::string Header() const;
  // The events of the ids, in id order; unknown ids are left out.
  std::vector<Event> Events(const std::vector<uint32_t>& ids) const;
  int64_t LastEnd() const;
  // The end of the timeline once finished (track units), else -1.
  int64_t FinishedEnd() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable finished_;
  std::string header_;         // guarded by mutex_
  int32_t pictureWidth_ = 0;   // guarded by mutex_
  int32_t pictureHeight_ = 0;  // guarded by mutex_
  std::vector<Event> events_;  // guarded by mutex_; the index is the event's id
  size_t keptBytes_ = 0;       // guarded by mutex_
  int64_t lastEnd_ = 0;        // guarded by mutex_
  bool done_ = false;          // guarded by mutex_
  int64_t end_ = -1;           // guarded by mutex_
  SubtitleTimeline timeline_;
};

// Scans the source into out, then finishes it (with the scan's failure, if any). channel is used by
// 608 and caption sources. stop cancels. Runs on the converter's scan thread.
void ScanSubtitles(const SubtitleSource& source, int32_t channel, const std::atomic<bool>& stop, ScannedSubtitles& out);

}  // namespace Quillmarsh::Mox::Av
