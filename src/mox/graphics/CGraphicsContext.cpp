#include "mox/graphics/CGraphicsContext.h"

namespace Quillmarsh::Mox {

CGraphicsContext::CGraphicsContext(uint32_t type) noexcept : CObject(type) {}

Status CGraphicsContext::CreateSurface(const CVideoProperties*, CGraphicsSurface*& out) {
  out = nullptr;
  return kErrUnsupported;
}

bool CGraphicsContext::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
