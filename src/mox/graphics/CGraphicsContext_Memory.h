#pragma once

#include "mox/graphics/CGraphicsContext.h"

namespace Quillmarsh::Mox {

// The CPU context: surfaces are premultiplied BGRA memory. NewSurface is the hook a program overrides
// to wrap each surface in its own presentation object. Any thread.
class CGraphicsContext_Memory : public CGraphicsContext {
 public:
  static constexpr uint32_t kType = FourCC("mctx");

  CGraphicsContext_Memory() noexcept;
  Status CreateSurface(const CVideoProperties* props, CGraphicsSurface*& out) override;
  virtual CGraphicsSurface* NewSurface(int32_t width, int32_t height);  // +1, or null
  bool IsType(uint32_t type) const noexcept override;
};

}  // namespace Quillmarsh::Mox
