#pragma once
// A growable byte sink: the layer writes text into it, the caller takes a copy as a byte array.
// One thread at a time.

#include <cstddef>
#include <cstdint>

#include "mox/base/CByteArray.h"

namespace Quillmarsh::Mox {

class CMemoryStream : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("mstr");

  CMemoryStream() noexcept : CObject(kType) {}

  Status Write(const void* data, std::size_t length) noexcept;
  Status Write(const char* text) noexcept;
  // A copy of what was written (+1), or null when memory runs out.
  CByteArray* GetBuffer() const noexcept;
  std::size_t GetLength() const noexcept { return length_; }
  const uint8_t* GetData() const noexcept { return data_; }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CMemoryStream() override;

 private:
  uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace Quillmarsh::Mox
