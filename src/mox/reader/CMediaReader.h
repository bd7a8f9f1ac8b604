#pragma once

#include "mox/base/RObject.h"

namespace Quillmarsh::Mox {

// Verbs every reader shares. Times are in the units of the reader's time scale. Each reader owns its
// own demuxer and is used by one thread at a time.
class CMediaReader : public CObject {
public:
  static constexpr uint32_t kType = FourCC("mrdr");

  virtual Status Begin();
  virtual Status End();
  virtual Status Seek(int64_t time, bool exact = false);
  virtual int64_t GetNextPosition() const;
  virtual int64_t GetEndTime() const;
  virtual int64_t GetIndexedLength() const;
  bool IsType(uint32_t type) const noexcept override;

protected:
  explicit CMediaReader(uint32_t type) noexcept;
};

}  // namespace Quillmarsh::Mox
