// The cache's look-ahead: a worker with a reader of its own decodes the frames a step back needs next.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "playback/CachingVideoReader.h"

using namespace Quillmarsh::Mox;

namespace Tavrel {

namespace {
constexpr int kLookAheadNiceness = 5;
}  // namespace

void CachingVideoReader::SetLookAhead(ReaderMaker maker, size_t byteBudget) {
  StopWorker();
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;
  maker_ = std::move(maker);
  lookAheadBudget_ = byteBudget;
  makerFailed_ = false;
}

bool CachingVideoReader::LookingAhead() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lookingAhead_;
}

bool CachingVideoReader::LookAheadIdle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (passing_) return false;
  int64_t time = 0;
  return !lookingAhead_ || !const_cast<CachingVideoReader*>(this)->HighestMissing(time);
}

int64_t CachingVideoReader::LookAheadReads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lookAheadReads_;
}

int64_t CachingVideoReader::LookAheadWaits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lookAheadWaits_;
}

void CachingVideoReader::StopWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    lookingAhead_ = false;
    ++generation_;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void CachingVideoReader::StartLookAhead() {
  if (!maker_ || makerFailed_ || stopping_ || lookingAhead_) return;
  lookingAhead_ = true;
  stuckAt_ = -1;
  SizeLookAhead();
  if (!worker_.joinable()) worker_ = std::thread([this] { LookAheadLoop(); });
  changed_.notify_all();
}

void CachingVideoReader::CancelLookAhead() {
  if (!lookingAhead_) return;
  lookingAhead_ = false;
  ++generation_;
  lookAheadBytes_ = 0;
  Trim(playhead_);
  changed_.notify_all();
}

void CachingVideoReader::SizeLookAhead() {
  lookAheadBytes_ = lookAheadBudget_;
  if (frameBytes_ == 0 || frameDuration_ <= 0 || playhead_ < 0) return;
  const int64_t key = keyFrameBefore_ ? std::min(keyFrameBefore_(playhead_), playhead_) : playhead_;
  int64_t before = key > 0 && keyFrameBefore_ ? std::min(keyFrameBefore_(key - 1), key - 1) : key;
  // The first group has none before it: its own frames are what a step back needs.
  const int64_t span = before < key ? key - before : playhead_ - key + frameDuration_;
  const int64_t frames = span / frameDuration_ + 1;
  lookAheadBytes_ = std::min(lookAheadBudget_, size_t(frames) * frameBytes_);
}

void CachingVideoReader::MovePlayhead(int64_t time, bool stepBack) {
  if (time == playhead_) return;
  if (lookingAhead_ && playhead_ >= 0) {
    // Far from where the worker fills: what it decodes would not be shown.
    const int64_t start = WindowStart();
    if (time < start || time > playhead_ + (playhead_ - start) + frameDuration_) CancelLookAhead();
  }
  playhead_ = time;
  stuckAt_ = -1;
  if (stepBack) StartLookAhead();
  if (lookingAhead_) {
    const size_t before = lookAheadBytes_;
    SizeLookAhead();
    if (lookAheadBytes_ < before) Trim(playhead_);
  }
  changed_.notify_all();
}

int64_t CachingVideoReader::WindowStart() const {
  const int64_t key = keyFrameBefore_ ? std::min(keyFrameBefore_(playhead_), playhead_) : playhead_;
  int64_t start = key > 0 && keyFrameBefore_ ? std::min(keyFrameBefore_(key - 1), key - 1) : key;
  // Two thirds of what the cache holds lie below the frame shown: with frames past it counting three
  // times (see Distance), the window's frames never push each other out.
  if (frameBytes_ > 0 && frameDuration_ > 0) {
    const size_t limit = byteLimit_ + (lookingAhead_ ? lookAheadBytes_ : 0);
    const int64_t frames = int64_t(limit / 3 * 2 / frameBytes_);
    start = std::max(start, playhead_ - frames * frameDuration_);
  }
  return std::max<int64_t>(start, 0);
}

bool CachingVideoReader::HighestMissing(int64_t& time) {
  if (playhead_ < 0 || playhead_ >= GetEndTime()) return false;
  const int64_t start = WindowStart();
  auto it = Find(playhead_);
  int64_t missing = -1;
  if (it == frames_.end()) {
    missing = playhead_;
  } else {
    for (;;) {
      const int64_t at = it->first;
      if (at <= start) return false;
      if (it == frames_.begin() || std::prev(it)->first + DurationOf(std::prev(it)->second.get()) < at) {
        missing = at - 1;
        break;
      }
      --it;
    }
  }
  if (missing == stuckAt_) return false;
  time = missing;
  return true;
}

bool CachingVideoReader::WaitForLookAhead(std::unique_lock<std::mutex>& lock, int64_t time) {
  const uint64_t generation = generation_;
  bool waited = false;
  while (lookingAhead_ && passing_ && generation_ == generation && passKey_ <= time && time <= passTop_) {
    if (Find(time) != frames_.end()) return true;
    if (!waited) ++lookAheadWaits_;
    changed_.wait(lock);
    waited = true;
  }
  return waited && Find(time) != frames_.end();
}

void CachingVideoReader::LookAheadLoop() {
  // Below the player's own threads, and so are the decoder's threads, made from this one: a step's
  // frame shown from the cache never waits for the look-ahead's decoding.
  const int nice = getpriority(PRIO_PROCESS, 0);
  setpriority(PRIO_PROCESS, pid_t(gettid()), std::min(nice + kLookAheadNiceness, 19));
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (!dropped_.empty()) {
      std::vector<MoxPtr<CVideoSample>> dropped = std::move(dropped_);
      dropped_.clear();
      lock.unlock();
      dropped.clear();
      lock.lock();
      continue;
    }
    if (!lookingAhead_) {
      // Cancelled: the decoder's memory goes back until the next step back or pause.
      if (lookAheadReader_) {
        MoxPtr<CAssetVideoReader> reader = std::move(lookAheadReader_);
        lock.unlock();
        reader.Release();
        lock.lock();
        continue;
      }
      changed_.wait(lock);
      continue;
    }
    int64_t top = 0;
    if (!HighestMissing(top)) {
      changed_.wait(lock);
      continue;
    }
    if (!lookAheadReader_) {
      const ReaderMaker maker = maker_;
      lock.unlock();
      MoxPtr<CAssetVideoReader> reader = maker ? maker() : MoxPtr<CAssetVideoReader>();
      lock.lock();
      if (!reader || !reader->IsBegun()) {
        // Without a reader of its own the cache works as before: the reader's own thread decodes.
        makerFailed_ = true;
        CancelLookAhead();
        continue;
      }
      lookAheadReader_ = std::move(reader);
      continue;
    }
    LookAheadPass(lock, top);
  }
  MoxPtr<CAssetVideoReader> reader = std::move(lookAheadReader_);
  lock.unlock();
  reader.Release();
}

void CachingVideoReader::LookAheadPass(std::unique_lock<std::mutex>& lock, int64_t top) {
  const int64_t key = keyFrameBefore_ ? std::min(keyFrameBefore_(top), top) : top;
  const uint64_t generation = generation_;
  passing_ = true;
  passKey_ = key;
  passTop_ = top;
  passAt_ = key;
  MoxPtr<CAssetVideoReader> reader = lookAheadReader_;
  lock.unlock();
  Status status = kOK;
  // Decoding goes on from where the worker's reader stands when that lies on the way.
  const int64_t at = reader->GetNextPosition();
  if (!(at >= key && at <= top)) status = reader->Seek(key, false);
  lock.lock();
  bool filled = false;
  while (status == kOK) {
    // The player's own decoding comes first.
    changed_.wait(lock, [&] { return stopping_ || generation_ != generation || ownDecodes_ == 0; });
    if (stopping_ || generation_ != generation || top < WindowStart()) break;
    std::vector<MoxPtr<CVideoSample>> dropped = std::move(dropped_);
    dropped_.clear();
    lock.unlock();
    dropped.clear();
    MoxPtr<CVideoSample> sample;
    status = reader->ReadSample(*&sample);
    if (status == kOK && !sample) status = kEndOfData;
    lock.lock();
    ++lookAheadReads_;
    if (status != kOK || stopping_ || generation_ != generation) break;
    const int64_t time = sample->GetTime();
    passAt_ = time + DurationOf(sample.get());
    if (time >= WindowStart() && sample->HasDataReference() && Find(time) == frames_.end()) Keep(sample, playhead_);
    changed_.notify_all();
    if (top < passAt_) {
      filled = true;
      break;
    }
  }
  // A frame a whole pass did not bring (a failed read, a gap in the stream) is not tried again from
  // the same frame shown.
  if (generation_ == generation && (status != kOK || (filled && Find(top) == frames_.end()))) stuckAt_ = top;
  passing_ = false;
  changed_.notify_all();
}

}  // namespace Tavrel
