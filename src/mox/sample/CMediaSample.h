#pragma once

#include "mox/sample/CMediaSampleDataReference.h"

namespace Quillmarsh::Mox {

// One unit of media: a time and duration in the units of its reader's time scale, and optionally its data.
// Samples without data are valid (end markers, blank and synthesised frames). Used by one thread at a time.
class CMediaSample : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("msmp");

  int64_t GetTime() const { return time_; }
  void SetTime(int64_t time) { time_ = time; }
  // Start of the interval the sample covers; the time itself unless set apart (subtitles).
  int64_t GetCompositionTime() const { return hasComposition_ ? composition_ : time_; }
  void SetCompositionTime(int64_t time) {
    composition_ = time;
    hasComposition_ = true;
  }
  int32_t GetDuration() const { return duration_; }
  void SetDuration(int32_t duration) { duration_ = duration; }
  // Decoding time of a compressed sample (equals the time for decoded samples).
  int64_t GetDecodeTime() const { return hasDecode_ ? decode_ : time_; }
  void SetDecodeTime(int64_t time) {
    decode_ = time;
    hasDecode_ = true;
  }
  bool IsKeyFrame() const { return key_; }
  void SetKeyFrame(bool key) { key_ = key; }

  CMediaSampleDataReference* GetDataReference() const;    // +1, or null
  void SetDataReference(CMediaSampleDataReference* ref);  // takes its own reference; null detaches
  bool HasDataReference() const { return static_cast<bool>(data_); }
  // Borrowed: valid as long as the sample; null when the sample has none.
  CObject* GetMetadata() const { return metadata_.get(); }
  void SetMetadata(CObject* metadata) { metadata_.SafeAcquire(metadata); }

  bool IsType(uint32_t type) const noexcept override;

 protected:
  explicit CMediaSample(uint32_t type) noexcept;

 private:
  int64_t time_ = 0;
  int64_t composition_ = 0;
  int64_t decode_ = 0;
  int32_t duration_ = 0;
  bool hasComposition_ = false;
  bool hasDecode_ = false;
  bool key_ = true;
  RObject<CMediaSampleDataReference> data_;
  RObject<CObject> metadata_;
};

}  // namespace Quillmarsh::Mox
