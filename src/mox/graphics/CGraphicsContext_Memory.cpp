#include "mox/graphics/CGraphicsContext_Memory.h"

#include <cstring>

#include "mox/graphics/CGraphicsSurface_Memory.h"

namespace Quillmarsh::Mox {

CGraphicsContext_Memory::CGraphicsContext_Memory() noexcept : CGraphicsContext(kType) {}

// With a surface pool, a surface of the same size comes back cleared from the pool when one is idle,
// and no more surfaces exist at once than the pool's limit.
Status CGraphicsContext_Memory::CreateSurface(const CVideoProperties* props, CGraphicsSurface*& out) {
  out = nullptr;
  if (!props) return kErrInvalidArg;
  const int32_t width = int32_t(props->GetWidth());
  const int32_t height = int32_t(props->GetHeight());
  RObject<CGraphicsSurfacePool> pool(GetSurfacePool());
  if (!pool) {
    out = NewSurface(width, height);
    return out ? kOK : kErrOutOfMemory;
  }
  CGraphicsSurface* reused = nullptr;
  const Status st = pool->TakeSurface(width, height, FourCC("BGRA"), 0, reused);
  if (st != kOK) return st;
  if (reused) {
    if (reused->Lock() == kOK) {
      if (reused->data) std::memset(reused->data, 0, reused->length);
      reused->Unlock();
    }
    out = reused;
    return kOK;
  }
  out = NewSurface(width, height);
  if (!out) pool->Unreserve();
  return out ? kOK : kErrOutOfMemory;
}

CGraphicsSurface* CGraphicsContext_Memory::NewSurface(int32_t width, int32_t height) {
  return CGraphicsSurface_Memory::Create(width, height);
}

bool CGraphicsContext_Memory::IsType(uint32_t type) const noexcept {
  return type == kType || CGraphicsContext::IsType(type);
}

}  // namespace Quillmarsh::Mox
