/*
 * Lends a surface's memory to a media sample and, when built with a pool, hands the surface back
 * on destruction. Lock and Unlock pass through to the surface, so each successful Lock needs its
 * Unlock.
 */
#include "mox/graphics/CGraphicsSurfaceDataReference.h"

namespace Quillmarsh::Mox {

CGraphicsSurfaceDataReference::CGraphicsSurfaceDataReference(CGraphicsSurface* surface,
                                                             CGraphicsSurfacePool* pool) noexcept
    : CMediaSampleDataReference(kType) {
  surface_.SafeAcquire(surface);
  if (surface) pool_.SafeAcquire(pool);
}

CGraphicsSurfaceDataReference::~CGraphicsSurfaceDataReference() {
  // surface_ still holds its reference during Return; members are released after this body.
  if (pool_ && surface_) pool_->Return(surface_.get());
}

CGraphicsSurface* CGraphicsSurfaceDataReference::GetSurface() const { return AddRef(surface_.get()); }

Status CGraphicsSurfaceDataReference::Lock(uint8_t*& data, size_t& length, int32_t& stride) {
  // Cleared first, so a failed lock leaves null and zeros.
  data = nullptr;
  length = 0;
  stride = 0;
  if (!surface_) return kErrNotInitialized;
  Status st = surface_->Lock();
  if (st != kOK) return st;
  data = surface_->data;
  length = surface_->length;
  stride = surface_->stride;
  return kOK;
}

Status CGraphicsSurfaceDataReference::Unlock() { return surface_ ? surface_->Unlock() : kErrNotInitialized; }

bool CGraphicsSurfaceDataReference::IsType(uint32_t type) const noexcept {
  return type == kType || CMediaSampleDataReference::IsType(type);
}

}  // namespace Quillmarsh::Mox
