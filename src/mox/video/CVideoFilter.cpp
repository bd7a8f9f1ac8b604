/*
 * Keeps what picture filters share: references to a graphics context and a surface pool, held
 * until replaced, and a Begin and End that just succeed unless a subclass overrides them.
 */
#include "mox/video/CVideoFilter.h"

namespace Quillmarsh::Mox {

CVideoFilter::CVideoFilter(uint32_t type) noexcept : CObject(type) {}

Status CVideoFilter::SetGraphicsContext(CGraphicsContext* context) {
  context_.SafeAcquire(context);
  return kOK;
}

Status CVideoFilter::SetSurfacePool(CGraphicsSurfacePool* pool) {
  pool_.SafeAcquire(pool);
  return kOK;
}

Status CVideoFilter::Begin() { return kOK; }
Status CVideoFilter::End() { return kOK; }
bool CVideoFilter::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
