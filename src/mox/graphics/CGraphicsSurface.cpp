/*
 * Gives surfaces whose memory stays mapped their default locking: Lock only checks that data is
 * set, and Unlock undoes nothing.
 */
#include "mox/graphics/CGraphicsSurface.h"

namespace Quillmarsh::Mox {

CGraphicsSurface::CGraphicsSurface(uint32_t type) noexcept : CObject(type) {}
Status CGraphicsSurface::Lock() { return data ? kOK : kErrNotInitialized; }
Status CGraphicsSurface::Unlock() { return kOK; }
bool CGraphicsSurface::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
