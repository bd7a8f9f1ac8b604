#pragma once

#include "mox/base/RObject.h"

namespace Quillmarsh::Mox {

// Verbs every reader shares. Times are in the units of the reader's time scale. Each reader owns its
// own demuxer and is used by one thread at a time.
class CMediaReader : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("mrdr");

  // Begin, End, Seek and the reads check the reader's state here and call the hooks below. Before
  // Begin (or after End) they answer kErrNotInitialized; a negative time seeks to 0.
  Status Begin();
  Status End();
  Status Seek(int64_t time, bool exact = false);
  bool IsBegun() const noexcept { return begun_; }
  virtual int64_t GetNextPosition() const;
  virtual int64_t GetEndTime() const;
  virtual int64_t GetIndexedLength() const;
  bool IsType(uint32_t type) const noexcept override;

 protected:
  explicit CMediaReader(uint32_t type) noexcept;
  // The reader is begun once OnBegin returns kOK; OnEnd runs on every End; OnSeek only when begun.
  virtual Status OnBegin();
  virtual Status OnEnd();
  virtual Status OnSeek(int64_t time, bool exact);
  // A seek at or past the end of what is indexed: the end once indexing has finished, else not yet.
  static Status EndStatus(bool indexingFinished) { return indexingFinished ? kEndOfData : kNotYetAvailable; }

 private:
  bool begun_ = false;
};

}  // namespace Quillmarsh::Mox
