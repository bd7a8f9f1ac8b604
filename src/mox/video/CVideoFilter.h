#pragma once

#include "mox/graphics/CGraphicsContext.h"

namespace Quillmarsh::Mox {

// Base of the picture filters (processor, format converter): an optional graphics context that
// provides output surfaces, and the Begin/End pair. One thread at a time.
class CVideoFilter : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("vflt");

  Status SetGraphicsContext(CGraphicsContext* context);  // keeps its own reference; null removes it
  // Output pictures are held in surfaces of the pool, which bounds how many are in flight (see
  // CAssetVideoDecompressor::SetSurfacePool). Keeps its own reference; null removes it.
  Status SetSurfacePool(CGraphicsSurfacePool* pool);
  virtual Status Begin();
  virtual Status End();
  bool IsType(uint32_t type) const noexcept override;

 protected:
  explicit CVideoFilter(uint32_t type) noexcept;
  CGraphicsContext* Context() const { return context_.get(); }
  CGraphicsSurfacePool* SurfacePool() const { return pool_.get(); }

 private:
  RObject<CGraphicsContext> context_;
  RObject<CGraphicsSurfacePool> pool_;
};

}  // namespace Quillmarsh::Mox
