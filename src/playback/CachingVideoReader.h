#pragma once
// A video reader that keeps decoded frames beside a decoded reader, bounded in bytes, so that stepping
// and playing backwards take frames already decoded. A seek that misses positions the inner reader
// on the key frame before the target and keeps every frame decoded from there to the target (the
// same work an exact seek does); reads in either direction take cached frames and decode forward
// only what is missing. When the cache is full the frame farthest from the read position goes. Used
// by one thread at a time, like every reader.
//
// With a second reader of the same track (SetLookAhead), a worker decodes ahead what a step back
// needs next: after a step back or a pause it fills the frames below the frame shown, down to the key
// frame of the group before, within a byte budget that the cache may grow by while it runs. It starts
// only then, so playing never pays for it; playing or a seek far away cancels it; it yields to the
// reader's own decoding; and a read that finds the worker on the way to its frame waits for it.

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "media/base/MoxPtr.h"
#include "mox/reader/CAssetVideoReader.h"
#include "mox/reader/CVideoIndexer.h"

namespace Tavrel {

class CachingVideoReader : public Quillmarsh::Mox::CAssetVideoReader {
 public:
  static constexpr uint32_t kType = Quillmarsh::Mox::FourCC("cvrd");
  static constexpr size_t kDefaultByteLimit = size_t(512) << 20;
  // What the look-ahead may add to the cache while it runs: one group of pictures, at most this.
  static constexpr size_t kDefaultLookAheadBytes = size_t(512) << 20;
  // The time of the key frame at or before a time (in the reader's units); the time itself when
  // unknown.
  using KeyFrameBefore = std::function<int64_t(int64_t time)>;
  // Makes a begun reader of the same frames, for the look-ahead's own decoding; null when it cannot.
  using ReaderMaker = std::function<MoxPtr<Quillmarsh::Mox::CAssetVideoReader>()>;

  // The key frames of an indexer's index; without one, every time is its own key frame.
  static KeyFrameBefore KeyFramesOf(Quillmarsh::Mox::CVideoIndexer* indexer);

  // Over a begun reader; null without one.
  static CachingVideoReader* Create(Quillmarsh::Mox::CAssetVideoReader* inner, KeyFrameBefore keyFrameBefore,
                                    size_t byteLimit = kDefaultByteLimit);

  Quillmarsh::Mox::CVideoProperties* GetProperties() const override;
  int64_t GetNextPosition() const override { return next_; }
  int64_t GetEndTime() const override;
  int64_t GetIndexedLength() const override;
  Quillmarsh::Mox::Status SetDirection(int32_t direction) override;
  bool IsType(uint32_t type) const noexcept override;

  // Off (playback, whose frames would only crowd the cache): nothing more is kept; the cached frames
  // that lie ahead of the position in the reading direction are read first, then the inner reader
  // goes on from where they end. On again: the cache starts empty at the inner reader's position. On
  // by default.
  void SetCaching(bool on);
  bool Caching() const { return caching_; }
  // Frames decoded elsewhere from this reader (the player's queue when it pauses) join the cache, the
  // ones nearest `around` first when it fills up. Only while caching; frames without a picture are
  // not kept.
  void Offer(Quillmarsh::Mox::CVideoSample* sample, int64_t around);

  // Turns the look-ahead on with its own reader (made on the worker when it first runs) and the most
  // it may add to the cache; a null maker turns it off.
  void SetLookAhead(ReaderMaker maker, size_t byteBudget = kDefaultLookAheadBytes);
  // The worker has work or is doing it (between a step back or a pause and a cancel).
  bool LookingAhead() const;
  // The worker is between passes and has nothing left to decode around the frame shown (or is off);
  // for tests and benchmarks.
  bool LookAheadIdle() const;
  // Reads the look-ahead's reader has made, and reads and seeks that waited for it (for tests and
  // benchmarks).
  int64_t LookAheadReads() const;
  int64_t LookAheadWaits() const;
  // The most the cache may hold now: the limit, and the look-ahead's budget while it runs.
  size_t ByteLimitNow() const;
  // The most the cache has held since it was made.
  size_t PeakBytes() const;

  // Where a scrub that must keep up with the pointer lands for a time (the reader's units): the time
  // itself when its frame is cached or a few decodes on from where the inner reader stands, else the
  // nearer of the key frame at or before it (one decode) and the nearest cached frame.
  int64_t QuickFrameNear(int64_t time) const;
  // Frames the inner reader may decode on its way to a time that QuickFrameNear still calls quick.
  static constexpr int64_t kQuickDecodes = 8;

  // A frame holding the time is cached (for tests).
  bool HoldsFrameAt(int64_t time) const;
  size_t CachedFrames() const;
  size_t CachedBytes() const;
  // Reads the inner reader has made (for tests and benchmarks).
  int64_t InnerReads() const { return innerReads_; }

 protected:
  Quillmarsh::Mox::Status OnBegin() override;
  Quillmarsh::Mox::Status OnSeek(int64_t time, bool exact) override;
  Quillmarsh::Mox::Status OnReadSample(Quillmarsh::Mox::CVideoSample*& out) override;

 private:
  CachingVideoReader(Quillmarsh::Mox::CAssetVideoReader* inner, KeyFrameBefore keyFrameBefore, size_t byteLimit);
  ~CachingVideoReader() override;

  using FrameMap = std::map<int64_t, MoxPtr<Quillmarsh::Mox::CVideoSample>>;

  // The cached frame whose interval holds the time, or end(). Under the lock, as every use of the
  // frames below.
  FrameMap::iterator Find(int64_t time);
  // Decodes from the key frame before the time up to the frame holding it, keeping every frame.
  Quillmarsh::Mox::Status Fill(int64_t time);
  // One frame of the inner reader at its position.
  Quillmarsh::Mox::Status ReadInner(MoxPtr<Quillmarsh::Mox::CVideoSample>& sample);
  // The same, with the worker waiting it out; without the lock.
  Quillmarsh::Mox::Status ReadOwn(MoxPtr<Quillmarsh::Mox::CVideoSample>& sample);
  void Keep(const MoxPtr<Quillmarsh::Mox::CVideoSample>& sample, int64_t around);
  // How far a frame lies from `around` for the cache's choice of what goes: while the look-ahead runs,
  // frames past the frame shown count three times their distance, as steps go back.
  int64_t Distance(int64_t time, int64_t around) const;
  // Drops the farthest frames from `around` until the cache is within its limit now.
  void Trim(int64_t around);
  // Takes the cached frame at the iterator as the one read, and moves the position past it in the
  // reading direction.
  void TakeCached(FrameMap::iterator it, Quillmarsh::Mox::CVideoSample*& out);
  // Drops the cached frames that reading on from the position in the reading direction never meets.
  void DropBehindPosition();
  static size_t BytesOf(Quillmarsh::Mox::CVideoSample* sample);
  int64_t DurationOf(Quillmarsh::Mox::CVideoSample* sample) const;

  // Look-ahead (CachingVideoReaderLookAhead.cpp). Under the lock unless named otherwise.
  // The frame shown moved there; a step back starts the worker, a seek far away cancels it.
  void MovePlayhead(int64_t time, bool stepBack);
  void StartLookAhead();
  void CancelLookAhead();
  // What the cache may grow by around the frame shown: one group of pictures, within the budget.
  void SizeLookAhead();
  // The lowest time the look-ahead fills down to from the frame shown.
  int64_t WindowStart() const;
  // A time inside the highest frame missing between the window's start and the frame shown.
  bool HighestMissing(int64_t& time);
  // Waits while the worker's decoding is on its way to the time; true when the frame is cached then.
  bool WaitForLookAhead(std::unique_lock<std::mutex>& lock, int64_t time);
  void LookAheadLoop();
  // Decodes from the key frame before the time up to it, keeping the frames the window wants (the
  // lock is let go while a frame decodes).
  void LookAheadPass(std::unique_lock<std::mutex>& lock, int64_t top);
  void StopWorker();

  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> inner_;
  KeyFrameBefore keyFrameBefore_;
  size_t byteLimit_;
  int64_t frameDuration_ = 0;
  // The worker and the reader's own thread share the frames, their bytes and the look-ahead's state.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  FrameMap frames_;  // by time
  // Frames dropped by the worker's keeping, let go after the lock: freeing pictures takes time.
  std::vector<MoxPtr<Quillmarsh::Mox::CVideoSample>> dropped_;
  size_t bytes_ = 0;
  size_t peakBytes_ = 0;
  int64_t next_ = 0;
  int32_t direction_ = 1;
  int64_t innerReads_ = 0;
  bool caching_ = true;

  ReaderMaker maker_;
  size_t lookAheadBudget_ = 0;
  size_t lookAheadBytes_ = 0;  // what the cache may grow by now: one group, within the budget
  bool lookingAhead_ = false;
  bool stopping_ = false;
  bool makerFailed_ = false;
  uint64_t generation_ = 0;  // counts cancels: a pass of an earlier generation stops
  int64_t playhead_ = -1;    // the frame shown, where the look-ahead works from
  int ownDecodes_ = 0;       // the reader's own decoding, which the worker waits out
  bool passing_ = false;     // the worker's decoding from passKey_ up to passTop_, now at passAt_
  int64_t passKey_ = 0;
  int64_t passTop_ = 0;
  int64_t passAt_ = 0;
  int64_t stuckAt_ = -1;   // a missing frame a pass could not fill: not tried again from the same place
  size_t frameBytes_ = 0;  // the last frame kept, to size the window in frames
  int64_t lookAheadReads_ = 0;
  int64_t lookAheadWaits_ = 0;
  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> lookAheadReader_;  // the worker's own
  std::thread worker_;
};

}  // namespace Tavrel
