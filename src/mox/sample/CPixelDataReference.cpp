#include "mox/sample/CPixelDataReference.h"

#include <cstdlib>

namespace Quillmarsh::Mox {

CPixelDataReference::CPixelDataReference(std::shared_ptr<void> keeper, uint8_t* base, const Layout& layout) noexcept
    : CMediaSampleDataReference(kType), keeper_(std::move(keeper)), base_(base), layout_(layout) {}

CPixelDataReference* CPixelDataReference::Allocate(const Layout& layout) {
  if (layout.length == 0) return nullptr;
  // Slack at the end: SIMD converters may read a little past the last row.
  void* mem = std::aligned_alloc(64, (layout.length + 63) / 64 * 64 + 64);
  if (!mem) return nullptr;
  try {
    std::shared_ptr<void> keeper(mem, [](void* p) { std::free(p); });
    return new CPixelDataReference(std::move(keeper), static_cast<uint8_t*>(mem), layout);
  } catch (...) {
    return nullptr;
  }
}

Status CPixelDataReference::Lock(uint8_t*& data, size_t& length, int32_t& stride) {
  data = base_;
  length = layout_.length;
  stride = layout_.stride[0];
  return kOK;
}

bool CPixelDataReference::IsType(uint32_t type) const noexcept {
  return type == kType || CMediaSampleDataReference::IsType(type);
}

}  // namespace Quillmarsh::Mox
