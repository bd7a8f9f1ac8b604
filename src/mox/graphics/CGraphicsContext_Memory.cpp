#include "mox/graphics/CGraphicsContext_Memory.h"

#include "mox/graphics/CGraphicsSurface_Memory.h"

namespace Quillmarsh::Mox {

CGraphicsContext_Memory::CGraphicsContext_Memory() noexcept : CGraphicsContext(kType) {}

Status CGraphicsContext_Memory::CreateSurface(const CVideoProperties* props, CGraphicsSurface*& out) {
  out = nullptr;
  if (!props) return kErrInvalidArg;
  out = NewSurface(int32_t(props->GetWidth()), int32_t(props->GetHeight()));
  return out ? kOK : kErrOutOfMemory;
}

CGraphicsSurface* CGraphicsContext_Memory::NewSurface(int32_t width, int32_t height) {
  return CGraphicsSurface_Memory::Create(width, height);
}

bool CGraphicsContext_Memory::IsType(uint32_t type) const noexcept {
  return type == kType || CGraphicsContext::IsType(type);
}

}  // namespace Quillmarsh::Mox
