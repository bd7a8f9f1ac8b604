/*
 * Appends bytes to one heap block that doubles when full, and hands out its contents as an
 * independent copy.
 */
#include "mox/base/CMemoryStream.h"

#include <cstdlib>
#include <cstring>

namespace Quillmarsh::Mox {

CMemoryStream::~CMemoryStream() { std::free(data_); }

Status CMemoryStream::Write(const void* data, std::size_t length) noexcept {
  if (!data && length) return kErrInvalidArg;
  // Keeps the total within half of SIZE_MAX, so the doubling below cannot wrap.
  if (length > SIZE_MAX / 2 - length_) return kErrOutOfMemory;
  if (length_ + length > capacity_) {
    // A first write of 300 bytes goes from 256 to 512.
    std::size_t capacity = capacity_ ? capacity_ : 256;
    while (capacity < length_ + length) capacity *= 2;
    // On failure data_ still owns the old block and its contents.
    void* grown = std::realloc(data_, capacity);
    if (!grown) return kErrOutOfMemory;
    data_ = static_cast<uint8_t*>(grown);
    capacity_ = capacity;
  }
  if (length) std::memcpy(data_ + length_, data, length);
  length_ += length;
  return kOK;
}

Status CMemoryStream::Write(const char* text) noexcept {
  if (!text) return kErrInvalidArg;
  return Write(text, std::strlen(text));
}

CByteArray* CMemoryStream::GetBuffer() const noexcept {
  CByteArray* copy = new CByteArray(data_, length_);
  // A failed copy has length 0, which differs unless the stream is empty.
  if (copy && copy->GetLength() != length_) {
    copy->Release();
    return nullptr;
  }
  return copy;
}

}  // namespace Quillmarsh::Mox
