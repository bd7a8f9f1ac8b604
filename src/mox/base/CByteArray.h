#pragma once
// A byte buffer object. Property values travel as byte arrays without a terminating zero; the buffer
// always has one byte more than its length, set to zero, which callers may overwrite with a NUL.

#include <cstddef>
#include <cstdint>

#include "mox/base/CObject.h"

namespace Quillmarsh::Mox {

class CByteArray : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("byta");

  // Copies length bytes (null data gives zeros). When memory runs out the array is empty.
  CByteArray(const void* data, std::size_t length) noexcept;
  explicit CByteArray(std::size_t length) noexcept : CByteArray(nullptr, length) {}

  // Writable for GetLength() + 1 bytes; never null.
  uint8_t* GetData() noexcept { return data_ ? data_ : &empty_; }
  const uint8_t* GetData() const noexcept { return data_ ? data_ : &empty_; }
  std::size_t GetLength() const noexcept { return length_; }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CByteArray() override;

 private:
  uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
  uint8_t empty_ = 0;
};

}  // namespace Quillmarsh::Mox
