#pragma once

#include "mox/base/RObject.h"

namespace Quillmarsh::Mox {

// Base of the data a sample carries (pixels, audio bytes, compressed packets, surfaces). The bytes are
// reached only between Lock and Unlock, through CLockedDataReference. Any thread; one locker at a time.
class CMediaSampleDataReference : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("msdr");

  // Gives the base address, the length in bytes and the row stride (0 for data without rows).
  virtual Status Lock(uint8_t*& data, size_t& length, int32_t& stride);
  virtual Status Unlock();
  bool IsType(uint32_t type) const noexcept override;

 protected:
  explicit CMediaSampleDataReference(uint32_t type) noexcept;
};

}  // namespace Quillmarsh::Mox
