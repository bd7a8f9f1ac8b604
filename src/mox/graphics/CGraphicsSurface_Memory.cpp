/*
 * Allocates surfaces in 64-byte aligned memory, which the destructor frees. Both factories hold
 * the new object in an RObject until Detach, so an early return releases it.
 */
#include "mox/graphics/CGraphicsSurface_Memory.h"

#include <cstdlib>
#include <cstring>

namespace Quillmarsh::Mox {

CGraphicsSurface_Memory::CGraphicsSurface_Memory() noexcept : CGraphicsSurface(kType) {}
CGraphicsSurface_Memory::~CGraphicsSurface_Memory() { std::free(data); }

CGraphicsSurface_Memory* CGraphicsSurface_Memory::Create(int32_t width, int32_t height) {
  // At the 16384 limit a row is 65536 bytes and the surface 1 GiB, so the int32_t stride
  // arithmetic can't overflow.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  RObject<CGraphicsSurface_Memory> s(new CGraphicsSurface_Memory());
  if (!s) return nullptr;
  // Rounds the row up to 64 bytes: width 17 needs 68 and gets 128.
  s->stride = (width * 4 + 63) / 64 * 64;
  s->length = size_t(s->stride) * size_t(height);
  s->data = static_cast<uint8_t*>(std::aligned_alloc(64, s->length + 64));
  if (!s->data) return nullptr;
  std::memset(s->data, 0, s->length);
  s->width = width;
  s->height = height;
  return s.Detach();
}

CGraphicsSurface_Memory* CGraphicsSurface_Memory::CreateBuffer(uint32_t format, int32_t width, int32_t height,
                                                               int32_t stride, size_t length) {
  if (width <= 0 || height <= 0 || stride <= 0 || length == 0 || length > (size_t(1) << 31)) return nullptr;
  RObject<CGraphicsSurface_Memory> s(new CGraphicsSurface_Memory());
  if (!s) return nullptr;
  // aligned_alloc wants a multiple of the alignment: length 100 rounds to 128, plus 64 spare bytes
  // makes 192.
  s->data = static_cast<uint8_t*>(std::aligned_alloc(64, (length + 63) / 64 * 64 + 64));
  if (!s->data) return nullptr;
  s->length = length;
  s->stride = stride;
  s->width = width;
  s->height = height;
  s->format = format;
  return s.Detach();
}

bool CGraphicsSurface_Memory::IsType(uint32_t type) const noexcept {
  return type == kType || CGraphicsSurface::IsType(type);
}

}  // namespace Quillmarsh::Mox
