#pragma once

#include <mutex>

#include "mox/graphics/CGraphicsSurface.h"
#include "mox/graphics/CGraphicsSurfacePool.h"
#include "mox/props/CVideoProperties.h"

namespace Quillmarsh::Mox {

// Hands out the surfaces that converters and subtitle rendering draw into. The program derives its own
// context; CreateSurface may be called from library threads.
class CGraphicsContext : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("gctx");

  explicit CGraphicsContext(uint32_t type) noexcept;
  // A surface (+1) for a picture the properties describe.
  virtual Status CreateSurface(const CVideoProperties* props, CGraphicsSurface*& out);
  // The pool that surfaces come back to and are reused from; the context keeps its own reference.
  // Null removes it.
  void SetSurfacePool(CGraphicsSurfacePool* pool) noexcept;
  CGraphicsSurfacePool* GetSurfacePool() const noexcept;  // +1, or null
  bool IsType(uint32_t type) const noexcept override;

 protected:
  ~CGraphicsContext() override;

 private:
  mutable std::mutex poolMutex_;
  RObject<CGraphicsSurfacePool> pool_;  // guarded by poolMutex_
};

}  // namespace Quillmarsh::Mox
