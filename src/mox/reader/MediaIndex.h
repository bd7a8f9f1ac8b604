#pragma once
// The packet index of one track, in the track's time scale: filled by the asset's indexing thread,
// read by the track's indexer and by readers (which answer kNotYetAvailable beyond the indexed range
// while indexing runs, kEndOfData after). Thread-safe.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "mox/base/Status.h"

namespace Quillmarsh::Mox {

struct MediaIndexEntry {
  int64_t pts = 0;       // presentation time (decode time where the header index has no other)
  int64_t dts = 0;       // decode time
  int64_t position = 0;  // byte position in the file, -1 when unknown
  int32_t duration = 0;  // in track units
  int32_t size = 0;      // bytes
  bool key = false;
};

class MediaIndex {
 public:
  // Entries beyond this are not kept (the rest of a hostile or endless stream is ignored).
  static constexpr size_t kMaxEntries = 16u << 20;

  explicit MediaIndex(long long timeScale) noexcept : timeScale_(timeScale) {}

  long long GetTimeScale() const noexcept { return timeScale_; }

  // Indexing thread. kErrOutOfMemory when the entry could not be kept (the index is then finished).
  Status Append(const MediaIndexEntry& entry) noexcept;
  void Finish() noexcept;
  // Indexing thread, before Finish: the entry that starts last, when it starts at or before end and
  // lasts past it, ends at end (perhaps at once).
  void EndLastEntryBy(int64_t end) noexcept;

  bool IsFinished() const noexcept;
  size_t GetCount() const noexcept;
  bool GetEntry(size_t i, MediaIndexEntry& out) const noexcept;
  size_t GetKeyFrameCount() const noexcept;
  // Earliest presentation time and the end of the latest entry (pts + duration); 0 when empty.
  int64_t GetStartTime() const noexcept;
  int64_t GetEndTime() const noexcept;
  // Where a reader reaches: the end, or one unit past the latest start where an entry starts at the
  // end (a last sample that EndLastEntryBy left no time is still one a seek to its start finds).
  int64_t GetReachableEnd() const noexcept;
  int64_t GetTotalBytes() const noexcept;
  // kOK when time lies before the reachable end of the indexed range; otherwise kNotYetAvailable while
  // indexing runs and kEndOfData once it has finished.
  Status CheckTime(int64_t time) const noexcept;
  // kOK for an indexed entry number, with the same states beyond it.
  Status CheckEntry(size_t i) const noexcept;

 private:
  const long long timeScale_;
  mutable std::mutex mutex_;
  std::vector<MediaIndexEntry> entries_;  // guarded by mutex_
  bool finished_ = false;                 // guarded by mutex_
  int64_t start_ = 0;                     // guarded by mutex_
  int64_t end_ = 0;                       // guarded by mutex_
  int64_t latestStart_ = 0;               // guarded by mutex_
  int64_t bytes_ = 0;                     // guarded by mutex_
  size_t keys_ = 0;                       // guarded by mutex_
};

}  // namespace Quillmarsh::Mox
