#pragma once

#include <memory>

#include "mox/sample/CMediaSampleDataReference.h"

namespace Quillmarsh::Mox {

// Bytes in memory: decoded audio or one compressed packet. The keeper owns the memory (a reference to a
// decoder's or demuxer's buffer, or our own allocation), so no copy is made. Immutable after creation.
class CBufferDataReference : public CMediaSampleDataReference {
 public:
  static constexpr uint32_t kType = FourCC("bdr ");

  CBufferDataReference(std::shared_ptr<void> keeper, uint8_t* data, size_t length) noexcept;
  // A new zeroed buffer of the length; null when out of memory.
  static CBufferDataReference* Allocate(size_t length);

  Status Lock(uint8_t*& data, size_t& length, int32_t& stride) override;
  bool IsType(uint32_t type) const noexcept override;
  uint8_t* Data() const noexcept { return data_; }
  size_t Length() const noexcept { return length_; }

 protected:
  CBufferDataReference(uint32_t type, std::shared_ptr<void> keeper, uint8_t* data, size_t length) noexcept;

 private:
  std::shared_ptr<void> keeper_;
  uint8_t* data_;
  size_t length_;
};

}  // namespace Quillmarsh::Mox
