/*
 * Copies the input into a zeroed block one byte longer; length_ is set last, so a failed
 * allocation reads as empty.
 */
#include "mox/base/CByteArray.h"

#include <cstdlib>
#include <cstring>

namespace Quillmarsh::Mox {

CByteArray::CByteArray(const void* data, std::size_t length) noexcept : CObject(kType) {
  data_ = static_cast<uint8_t*>(std::calloc(length + 1, 1));
  if (!data_) return;
  if (data && length) std::memcpy(data_, data, length);
  length_ = length;
}

CByteArray::~CByteArray() { std::free(data_); }

}  // namespace Quillmarsh::Mox
