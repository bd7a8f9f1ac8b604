/*
 * Serves decoded frames from a cache kept around a playhead and decodes through the inner reader
 * what the cache lacks. With caching on, seeks and reads look in the map, then wait for the
 * look-ahead, then decode forwards. With caching off, leftover frames are handed out once and
 * dropped before the inner reader takes over. next_ is where reading goes on; it can differ from
 * the inner reader's position until a read brings the two together. mutex_ guards the map and its
 * byte count and is released while this code decodes.
 */
#include "playback/CachingVideoReader.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "mox/sample/CPixelDataReference.h"

using namespace Quillmarsh::Mox;

namespace Tavrel {

CachingVideoReader::KeyFrameBefore CachingVideoReader::KeyFramesOf(CVideoIndexer* indexer) {
  std::vector<int64_t> keys;
  if (indexer && indexer->GetIndex()) {
    const auto index = indexer->GetIndex();
    MediaIndexEntry entry;
    for (size_t i = 0; index->GetEntry(i, entry); ++i)
      if (entry.key) keys.push_back(entry.pts);
    // upper_bound below needs ascending times, whatever order the index lists its entries in.
    std::sort(keys.begin(), keys.end());
  }
  // The function owns its list, so it does not need the indexer later, but key frames indexed
  // after this call are not in it.
  return [keys = std::move(keys)](int64_t time) {
    // With keys 0, 30 and 60, time 45 gives 30 and time 30 gives 30. Before the first key, or with
    // no keys, the time itself comes back.
    auto it = std::upper_bound(keys.begin(), keys.end(), time);
    return it == keys.begin() ? time : *std::prev(it);
  };
}

CachingVideoReader* CachingVideoReader::Create(CAssetVideoReader* inner, KeyFrameBefore keyFrameBefore,
                                               size_t byteLimit) {
  if (!inner || !inner->IsBegun()) return nullptr;
  return new CachingVideoReader(inner, std::move(keyFrameBefore), byteLimit);
}

CachingVideoReader::CachingVideoReader(CAssetVideoReader* inner, KeyFrameBefore keyFrameBefore, size_t byteLimit)
    : CAssetVideoReader(kType), keyFrameBefore_(std::move(keyFrameBefore)), byteLimit_(byteLimit) {
  inner_.Acquire(inner);
  MoxPtr<CVideoProperties> properties = MoxPtr<CVideoProperties>::FromReturned(inner->GetProperties());
  if (properties) frameDuration_ = properties->GetFrameDuration();
  next_ = inner->GetNextPosition();
}

// The worker uses the members of this object, so it has to stop before they are destroyed.
CachingVideoReader::~CachingVideoReader() { StopWorker(); }

CVideoProperties* CachingVideoReader::GetProperties() const { return inner_->GetProperties(); }
int64_t CachingVideoReader::GetEndTime() const { return inner_->GetEndTime(); }
int64_t CachingVideoReader::GetIndexedLength() const { return inner_->GetIndexedLength(); }

Status CachingVideoReader::SetDirection(int32_t direction) {
  if (direction != 1 && direction != -1) return kErrInvalidArg;
  direction_ = direction;
  // While caching, the direction is only remembered: Fill needs an inner reader that runs
  // forwards, and SetCaching(false) passes the direction on.
  if (caching_) return kOK;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    DropBehindPosition();
  }
  return inner_->SetDirection(direction);
}

void CachingVideoReader::SetCaching(bool on) {
  if (on == caching_) return;
  caching_ = on;
  std::lock_guard<std::mutex> lock(mutex_);
  if (on) {
    // Whatever playing left cached lies behind it now; the position stays where reading goes on.
    frames_.clear();
    bytes_ = 0;
    // The inner reader reads forwards whenever the cache serves the steps.
    inner_->SetDirection(1);
    // Paused: the frames before the one shown are decoded ahead for the steps back.
    playhead_ = next_;
    StartLookAhead();
    return;
  }
  // Comes before the trimming below, so that the look-ahead no longer works for a cache that is
  // about to serve plain reading.
  CancelLookAhead();
  // A seek the cache served moved only the position, not the inner reader: reads go on from the
  // position, through what is cached on the way first.
  DropBehindPosition();
  inner_->SetDirection(direction_);
}

void CachingVideoReader::Offer(CVideoSample* sample, int64_t around) {
  if (!caching_ || !sample || !sample->HasDataReference() || sample->GetTime() < 0 || sample->GetTime() >= GetEndTime())
    return;
  MoxPtr<CVideoSample> kept;
  kept.Acquire(sample);
  std::lock_guard<std::mutex> lock(mutex_);
  Keep(kept, around);
  // Only a moved playhead clears stuckAt_ and wakes the threads waiting on changed_; offering
  // around the same place just adds the frame.
  if (around != playhead_) {
    playhead_ = around;
    stuckAt_ = -1;
    changed_.notify_all();
  }
}

// Picks a frame that is cheap to show near the time. The time itself wins when the inner reader is
// at most kQuickDecodes frames before it or the cache covers it; otherwise the nearest of the key
// frame and the two cached neighbours is returned.
int64_t CachingVideoReader::QuickFrameNear(int64_t time) const {
  if (time < 0 || time >= GetEndTime()) return time;
  int64_t key = keyFrameBefore_ ? keyFrameBefore_(time) : time;
  if (key > time) key = time;
  const int64_t at = inner_->GetNextPosition();
  if (at >= key && at <= time && time - at <= kQuickDecodes * frameDuration_) return time;
  std::lock_guard<std::mutex> lock(mutex_);
  auto& frames = const_cast<CachingVideoReader*>(this)->frames_;
  if (const_cast<CachingVideoReader*>(this)->Find(time) != frames.end()) return time;
  int64_t best = key;
  const auto after = frames.upper_bound(time);
  // For time 100 with key frame 60 and cached frames at 90 and 130, none covering 100: 130 is 30
  // away and beats 60, then 90 is 10 away and beats 130.
  if (after != frames.end() && after->first - time < time - best) best = after->first;
  if (after != frames.begin()) {
    const int64_t before = std::prev(after)->first;
    if (time - before < std::abs(best - time)) best = before;
  }
  return best;
}

bool CachingVideoReader::HoldsFrameAt(int64_t time) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return const_cast<CachingVideoReader*>(this)->Find(time) != frames_.end();
}

size_t CachingVideoReader::CachedFrames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.size();
}

size_t CachingVideoReader::CachedBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

size_t CachingVideoReader::PeakBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peakBytes_;
}

size_t CachingVideoReader::ByteLimitNow() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return byteLimit_ + (lookingAhead_ ? lookAheadBytes_ : 0);
}

// Call with mutex_ held. The frame that covers next_ stays in either direction. With 10-unit
// frames at 0, 10, 20 and 30 and next_ at 25, forwards keeps 20 and 30, backwards keeps 0, 10 and
// 20.
void CachingVideoReader::DropBehindPosition() {
  const auto holding = Find(next_);
  for (auto it = frames_.begin(); it != frames_.end();) {
    if (it == holding || (direction_ > 0 ? it->first > next_ : it->first < next_)) {
      ++it;
      continue;
    }
    bytes_ -= BytesOf(it->second.get());
    it = frames_.erase(it);
  }
}

bool CachingVideoReader::IsType(uint32_t type) const noexcept {
  return type == kType || CAssetVideoReader::IsType(type);
}

Status CachingVideoReader::OnBegin() { return inner_->IsBegun() ? kOK : kErrNotInitialized; }

// Call with mutex_ held. Finds the frame whose span covers the time, start included and end
// excluded: with 40-unit frames at 0 and 40, time 39 finds the first and 40 the second. A time in
// a gap finds nothing.
CachingVideoReader::FrameMap::iterator CachingVideoReader::Find(int64_t time) {
  auto it = frames_.upper_bound(time);
  if (it == frames_.begin()) return frames_.end();
  --it;
  return time < it->first + DurationOf(it->second.get()) ? it : frames_.end();
}

int64_t CachingVideoReader::DurationOf(CVideoSample* sample) const {
  return sample->GetDuration() > 0 ? sample->GetDuration() : frameDuration_;
}

// bytes_ is raised and lowered by this figure, so a cached sample must yield the same size when it
// leaves as when it came in.
size_t CachingVideoReader::BytesOf(CVideoSample* sample) {
  MoxPtr<CMediaSampleDataReference> data = MoxPtr<CMediaSampleDataReference>::FromReturned(sample->GetDataReference());
  if (data && data->IsType(CPixelDataReference::kType))
    return static_cast<CPixelDataReference*>(data.get())->GetLayout().length + sizeof(CVideoSample);
  return sizeof(CVideoSample);
}

int64_t CachingVideoReader::Distance(int64_t time, int64_t around) const {
  // During look-ahead a frame after the playhead counts as three times as far, so those behind it
  // outlast it. Around 100, a frame at 110 counts 30 and is dropped before one at 80, which counts
  // 20.
  if (lookingAhead_ && time > around) return 3 * (time - around);
  return std::llabs(time - around);
}

void CachingVideoReader::Keep(const MoxPtr<CVideoSample>& sample, int64_t around) {
  const size_t bytes = BytesOf(sample.get());
  const size_t limit = byteLimit_ + (lookingAhead_ ? lookAheadBytes_ : 0);
  // A frame larger than the whole budget is refused instead of emptying the cache for nothing, so
  // callers cannot assume that the frame is in the map afterwards.
  if (bytes > limit || frames_.count(sample->GetTime())) return;
  frameBytes_ = bytes;
  const int64_t time = sample->GetTime();
  // The map is ordered by time and distance grows away from the centre, so the farthest frame is
  // always at one of the two ends. On a tie the earlier one goes.
  while (bytes_ + bytes > limit && !frames_.empty()) {
    // The farthest of the two ends goes, unless the new frame lies farther still.
    auto low = frames_.begin();
    auto high = std::prev(frames_.end());
    auto far = Distance(low->first, around) >= Distance(high->first, around) ? low : high;
    if (Distance(time, around) > Distance(far->first, around)) return;
    // Measured before the move below, which empties the map's pointer.
    bytes_ -= BytesOf(far->second.get());
    if (std::this_thread::get_id() == worker_.get_id()) dropped_.push_back(std::move(far->second));
    frames_.erase(far);
  }
  frames_.emplace(time, sample);
  bytes_ += bytes;
  peakBytes_ = std::max(peakBytes_, bytes_);
}

// Evicts by the same rule as Keep but with no new frame to weigh. This matters when the limit
// falls, as it does by lookAheadBytes_ once lookingAhead_ is off.
void CachingVideoReader::Trim(int64_t around) {
  const size_t limit = byteLimit_ + (lookingAhead_ ? lookAheadBytes_ : 0);
  while (bytes_ > limit && !frames_.empty()) {
    auto low = frames_.begin();
    auto high = std::prev(frames_.end());
    auto far = Distance(low->first, around) >= Distance(high->first, around) ? low : high;
    bytes_ -= BytesOf(far->second.get());
    frames_.erase(far);
  }
}

Status CachingVideoReader::ReadInner(MoxPtr<CVideoSample>& sample) {
  const Status status = inner_->ReadSample(*&sample);
  ++innerReads_;
  // Turns success without a sample into the end of data, so callers may use the sample whenever
  // the status is kOK.
  if (status == kOK && !sample) return kEndOfData;
  return status;
}

// Call without mutex_, which is taken here twice: ownDecodes_ is raised before the decode and
// lowered after it, with the lock free in between. The waiters are woken once the count is down
// again.
Status CachingVideoReader::ReadOwn(MoxPtr<CVideoSample>& sample) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++ownDecodes_;
  }
  const Status status = ReadInner(sample);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --ownDecodes_;
  }
  changed_.notify_all();
  return status;
}

// Call without mutex_. Decodes forwards to the frame that covers the time and offers each frame on
// the way to the cache. With one-unit frames, key frame 60 and target 63, an inner reader at 10
// seeks to 60 and reads four frames, while one at 62 reads only two.
Status CachingVideoReader::Fill(int64_t time) {
  int64_t key = keyFrameBefore_ ? keyFrameBefore_(time) : time;
  if (key > time) key = time;
  // Decoding goes on from where the inner reader stands when that lies between the key frame and the
  // target: nothing before it needs decoding again.
  const int64_t at = inner_->GetNextPosition();
  if (!(at >= key && at <= time)) {
    const Status status = inner_->Seek(key, false);
    if (status != kOK) return status;
  }
  for (;;) {
    MoxPtr<CVideoSample> sample;
    const Status status = ReadOwn(sample);
    if (status != kOK) return status;
    std::lock_guard<std::mutex> lock(mutex_);
    // Centred on the target: when space is short, the frames farthest before it go first and the
    // target, at distance 0, stays.
    Keep(sample, time);
    if (time < sample->GetTime() + DurationOf(sample.get())) return kOK;
  }
}

Status CachingVideoReader::OnSeek(int64_t time, bool exact) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!caching_) {
    const auto it = Find(time);
    if (it != frames_.end()) {
      // Only the position moves here; OnReadSample seeks the inner reader once the cached frames
      // run out.
      next_ = it->first;
      DropBehindPosition();
      return kOK;
    }
    frames_.clear();
    bytes_ = 0;
    lock.unlock();
    const Status status = inner_->Seek(time, exact);
    next_ = inner_->GetNextPosition();
    return status;
  }
  if (time >= GetEndTime()) {
    next_ = GetEndTime();
    lock.unlock();
    return inner_->Seek(time, false);
  }
  // A step back lands inside the frame just before the one shown.
  const bool stepBack = playhead_ >= 0 && time < playhead_ && playhead_ - time <= frameDuration_;
  // The step was judged against the playhead before this call moves it. With frames of 1000 and
  // the playhead at 5000, 4000 is a step back and 3999 is not.
  MovePlayhead(time, stepBack);
  auto it = Find(time);
  // Searched again after the wait, because the map may have changed and the old iterator cannot be
  // relied on.
  if (it == frames_.end() && WaitForLookAhead(lock, time)) it = Find(time);
  if (it == frames_.end()) {
    // Fill takes mutex_ itself and would deadlock if it were still held here.
    lock.unlock();
    const Status status = Fill(time);
    if (status != kOK) return status;
    lock.lock();
    it = Find(time);
    if (it == frames_.end()) return kErrFailed;
  }
  // Snaps to the start of the frame, so a seek into the middle of a frame reads that frame next.
  next_ = it->first;
  MovePlayhead(it->first, false);
  return kOK;
}

void CachingVideoReader::TakeCached(FrameMap::iterator it, CVideoSample*& out) {
  // A reference of its own keeps the sample alive when the caller erases the map entry afterwards.
  MoxPtr<CVideoSample> sample = it->second;
  if (caching_ && playhead_ != sample->GetTime()) {
    playhead_ = sample->GetTime();
    stuckAt_ = -1;
    changed_.notify_all();
  }
  if (direction_ > 0) {
    next_ = sample->GetTime() + DurationOf(sample.get());
  } else {
    // With frames of 10 and the sample at 50, a cached frame at 40 makes 40 next; if the nearest
    // one below is at 20, the gap rule also gives 40. From frame 0 the position becomes -10, which
    // a caching read answers with kEndOfData.
    next_ = it == frames_.begin() ? sample->GetTime() - frameDuration_ : std::prev(it)->first;
    // A gap below means frames not cached yet: step one frame back, the next read decodes it.
    if (it != frames_.begin() && sample->GetTime() - next_ > frameDuration_) next_ = sample->GetTime() - frameDuration_;
  }
  out = sample.Detach();
}

Status CachingVideoReader::OnReadSample(CVideoSample*& out) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!caching_) {
    // What is cached on the way is read once and goes; the inner reader takes over where it ends.
    const auto it = frames_.empty() ? frames_.end() : Find(next_);
    if (it != frames_.end()) {
      bytes_ -= BytesOf(it->second.get());
      // Runs before the erase because it looks at the entry's neighbours to find the next
      // position.
      TakeCached(it, out);
      frames_.erase(it);
      return kOK;
    }
    lock.unlock();
    // A seek served by the cache, or frames read from it, can leave the inner reader elsewhere; it
    // is moved only when the positions differ, so steady playing does not seek.
    if (next_ >= 0 && next_ < GetEndTime() && inner_->GetNextPosition() != next_) {
      const Status status = inner_->Seek(next_, false);
      if (status != kOK) return status;
    }
    const Status status = inner_->ReadSample(out);
    ++innerReads_;
    next_ = inner_->GetNextPosition();
    return status;
  }
  if (next_ < 0 || next_ >= GetEndTime()) return kEndOfData;
  auto it = Find(next_);
  if (it == frames_.end() && WaitForLookAhead(lock, next_)) it = Find(next_);
  if (it == frames_.end()) {
    // Forwards the inner reader streams on from where it stands; anything else decodes from the key
    // frame before the position.
    if (direction_ > 0 && inner_->GetNextPosition() == next_) {
      lock.unlock();
      MoxPtr<CVideoSample> sample;
      const Status status = ReadOwn(sample);
      if (status != kOK) return status;
      lock.lock();
      // The sample is handed out directly below, so this read succeeds even if the cache refuses
      // the frame.
      Keep(sample, next_);
      MovePlayhead(sample->GetTime(), false);
      // Worked out before Detach, which leaves the pointer empty.
      next_ = sample->GetTime() + DurationOf(sample.get());
      out = sample.Detach();
      return kOK;
    }
    lock.unlock();
    const Status status = Fill(next_);
    if (status != kOK) return status;
    lock.lock();
    it = Find(next_);
    // Reached when the decoded frame did not stay in the cache, for example because it exceeds the
    // byte limit.
    if (it == frames_.end()) return kErrFailed;
  }
  TakeCached(it, out);
  return kOK;
}

}  // namespace Tavrel
