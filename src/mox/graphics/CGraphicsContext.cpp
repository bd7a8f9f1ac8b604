/*
 * Supplies the base context: CreateSurface reports unsupported until a derived class overrides it,
 * and the pool pointer is swapped and read under poolMutex_.
 */
#include "mox/graphics/CGraphicsContext.h"

namespace Quillmarsh::Mox {

CGraphicsContext::CGraphicsContext(uint32_t type) noexcept : CObject(type) {}

Status CGraphicsContext::CreateSurface(const CVideoProperties*, CGraphicsSurface*& out) {
  out = nullptr;
  return kErrUnsupported;
}

CGraphicsContext::~CGraphicsContext() = default;

void CGraphicsContext::SetSurfacePool(CGraphicsSurfacePool* pool) noexcept {
  // Declared outside the lock's scope so that the old pool's last release can't run under
  // poolMutex_.
  RObject<CGraphicsSurfacePool> old;
  {
    std::lock_guard lock(poolMutex_);
    old = pool_;
    pool_.SafeAcquire(pool);
  }
}

CGraphicsSurfacePool* CGraphicsContext::GetSurfacePool() const noexcept {
  std::lock_guard lock(poolMutex_);
  // The reference is added under the lock, before another thread can swap the pool out.
  return AddRef(pool_.get());
}

bool CGraphicsContext::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
