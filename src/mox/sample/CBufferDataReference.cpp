#include "mox/sample/CBufferDataReference.h"

#include <cstdlib>
#include <cstring>

namespace Quillmarsh::Mox {

CBufferDataReference::CBufferDataReference(std::shared_ptr<void> keeper, uint8_t* data, size_t length) noexcept
    : CBufferDataReference(kType, std::move(keeper), data, length) {}

CBufferDataReference::CBufferDataReference(uint32_t type, std::shared_ptr<void> keeper, uint8_t* data,
                                           size_t length) noexcept
    : CMediaSampleDataReference(type), keeper_(std::move(keeper)), data_(data), length_(length) {}

CBufferDataReference* CBufferDataReference::Allocate(size_t length) {
  void* mem = std::aligned_alloc(64, (length + 63) / 64 * 64 + 64);
  if (!mem) return nullptr;
  std::memset(mem, 0, length);
  try {
    std::shared_ptr<void> keeper(mem, [](void* p) { std::free(p); });
    return new CBufferDataReference(std::move(keeper), static_cast<uint8_t*>(mem), length);
  } catch (...) {
    return nullptr;
  }
}

Status CBufferDataReference::Lock(uint8_t*& data, size_t& length, int32_t& stride) {
  data = data_;
  length = length_;
  stride = 0;
  return kOK;
}

bool CBufferDataReference::IsType(uint32_t type) const noexcept {
  return type == kType || CMediaSampleDataReference::IsType(type);
}

}  // namespace Quillmarsh::Mox
