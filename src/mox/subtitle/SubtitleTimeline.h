// Internal to the media layer, not part of its interface.
// The timeline of one subtitle track: the events a scan decoded, as sorted intervals split at every
// event boundary, with gaps between them. The scan adds events from its own thread while readers ask
// for the interval at a time; a time past what the scan has settled is not yet available.
// Thread-safe: every member takes the timeline's mutex.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "mox/base/Status.h"

namespace Quillmarsh::Mox::Av {

class SubtitleTimeline {
 public:
  // Events kept at most; a damaged track with more keeps its first ones.
  static constexpr size_t kMaxEvents = 1 << 20;
  // No sample lasts longer than a 32-bit duration.
  static constexpr int64_t kMaxDuration = INT32_MAX;

  struct Interval {
    int64_t start = 0;
    int64_t duration = 0;
    std::vector<uint32_t> events;  // ids of the events shown, in the order they were added; empty: a gap
  };

  // An event from start to end (units of the track's scale); end < 0: until the next event starts.
  // Returns false when the cap is reached (the event is dropped).
  bool AddEvent(int64_t start, int64_t end, uint32_t id);

  // Every event starting before time has been added: intervals ending by then are final.
  void SetScanned(int64_t time);

  // The scan is over; duration is the track's (an event without end and a last gap end there).
  // A failed scan passes its status: times not settled then give it.
  void Finish(int64_t duration, Status status = kOK);

  // The interval holding time: kNotYetAvailable while the scan has not settled it, kEndOfData at or
  // past the duration of a finished scan. Gaps and long events are cut into parts of at most
  // kMaxDuration, counted from their start.
  Status Find(int64_t time, Interval& interval) const;

  bool IsFinished() const;
  size_t EventCount() const;

 private:
  struct Event {
    int64_t start;
    int64_t end;
    uint32_t id;
  };
  struct Segment {
    int64_t start;
    int64_t end;
    std::vector<uint32_t> events;
  };

  void Rebuild() const;  // requires mutex_

  mutable std::mutex mutex_;
  std::vector<Event> events_;              // guarded by mutex_
  int64_t scanned_ = INT64_MIN;            // guarded by mutex_
  int64_t duration_ = -1;                  // guarded by mutex_; set by Finish
  bool finished_ = false;                  // guarded by mutex_
  Status scanStatus_ = kOK;                // guarded by mutex_
  mutable bool dirty_ = true;              // guarded by mutex_
  mutable std::vector<Segment> segments_;  // guarded by mutex_; sorted, contiguous from 0
  mutable int64_t settled_ = 0;            // guarded by mutex_; times before it are final
};

}  // namespace Quillmarsh::Mox::Av
