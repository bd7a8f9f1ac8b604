/*
 * Answers surface requests with the held surface, adding a reference that the caller must release.
 */
#include "video/surface/RendaGraphicsContext.h"

Quillmarsh::Mox::Status RendaGraphicsContext::CreateSurface(const Quillmarsh::Mox::CVideoProperties*,
                                                            Quillmarsh::Mox::CGraphicsSurface*& out) {
  out = Quillmarsh::Mox::AddRef(surface_.get());
  return Quillmarsh::Mox::kOK;
}
