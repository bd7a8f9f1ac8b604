#pragma once
// A video reader that keeps decoded frames beside a decoded reader, bounded in bytes, so that stepping
// and playing backwards take frames already decoded. A seek that misses positions the inner reader
// on the key frame before the target and keeps every frame decoded from there to the target (the
// same work an exact seek does); reads in either direction take cached frames and decode forward
// only what is missing. When the cache is full the frame farthest from the read position goes. Used
// by one thread at a time, like every reader.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "media/base/MoxPtr.h"
#include "mox/reader/CAssetVideoReader.h"
#include "mox/reader/CVideoIndexer.h"

namespace Tavrel {

class CachingVideoReader : public Quillmarsh::Mox::CAssetVideoReader {
 public:
  static constexpr uint32_t kType = Quillmarsh::Mox::FourCC("cvrd");
  static constexpr size_t kDefaultByteLimit = size_t(512) << 20;
  // The time of the key frame at or before a time (in the reader's units); the time itself when
  // unknown.
  using KeyFrameBefore = std::function<int64_t(int64_t time)>;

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

  size_t CachedFrames() const { return frames_.size(); }
  size_t CachedBytes() const { return bytes_; }
  // Reads the inner reader has made (for tests and benchmarks).
  int64_t InnerReads() const { return innerReads_; }

 protected:
  Quillmarsh::Mox::Status OnBegin() override;
  Quillmarsh::Mox::Status OnSeek(int64_t time, bool exact) override;
  Quillmarsh::Mox::Status OnReadSample(Quillmarsh::Mox::CVideoSample*& out) override;

 private:
  CachingVideoReader(Quillmarsh::Mox::CAssetVideoReader* inner, KeyFrameBefore keyFrameBefore, size_t byteLimit);
  ~CachingVideoReader() override;

  // The cached frame whose interval holds the time, or end().
  std::map<int64_t, MoxPtr<Quillmarsh::Mox::CVideoSample>>::iterator Find(int64_t time);
  // Decodes from the key frame before the time up to the frame holding it, keeping every frame.
  Quillmarsh::Mox::Status Fill(int64_t time);
  // One frame of the inner reader at its position, kept.
  Quillmarsh::Mox::Status ReadInner(MoxPtr<Quillmarsh::Mox::CVideoSample>& sample);
  void Keep(const MoxPtr<Quillmarsh::Mox::CVideoSample>& sample, int64_t around);
  // Takes the cached frame at the iterator as the one read, and moves the position past it in the
  // reading direction.
  void TakeCached(std::map<int64_t, MoxPtr<Quillmarsh::Mox::CVideoSample>>::iterator it,
                  Quillmarsh::Mox::CVideoSample*& out);
  // Drops the cached frames that reading on from the position in the reading direction never meets.
  void DropBehindPosition();
  static size_t BytesOf(Quillmarsh::Mox::CVideoSample* sample);

  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> inner_;
  KeyFrameBefore keyFrameBefore_;
  size_t byteLimit_;
  int64_t frameDuration_ = 0;
  std::map<int64_t, MoxPtr<Quillmarsh::Mox::CVideoSample>> frames_;  // by time
  size_t bytes_ = 0;
  int64_t next_ = 0;
  int32_t direction_ = 1;
  int64_t innerReads_ = 0;
  bool caching_ = true;
};

}  // namespace Tavrel
