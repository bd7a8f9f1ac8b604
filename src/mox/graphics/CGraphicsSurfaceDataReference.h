#pragma once

#include "mox/graphics/CGraphicsSurface.h"
#include "mox/graphics/CGraphicsSurfacePool.h"
#include "mox/sample/CMediaSampleDataReference.h"

namespace Quillmarsh::Mox {

// A sample's data held in a graphics surface; locking it locks the surface.
class CGraphicsSurfaceDataReference : public CMediaSampleDataReference {
 public:
  static constexpr uint32_t kType = FourCC("gsdr");

  // With a pool, the surface goes back to it when the reference ends.
  explicit CGraphicsSurfaceDataReference(CGraphicsSurface* surface, CGraphicsSurfacePool* pool = nullptr) noexcept;
  CGraphicsSurface* GetSurface() const;  // +1
  Status Lock(uint8_t*& data, size_t& length, int32_t& stride) override;
  Status Unlock() override;
  bool IsType(uint32_t type) const noexcept override;

 protected:
  ~CGraphicsSurfaceDataReference() override;

 private:
  RObject<CGraphicsSurface> surface_;
  RObject<CGraphicsSurfacePool> pool_;
};

}  // namespace Quillmarsh::Mox
