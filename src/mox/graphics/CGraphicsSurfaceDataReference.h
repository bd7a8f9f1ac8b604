#pragma once

#include "mox/graphics/CGraphicsSurface.h"
#include "mox/sample/CMediaSampleDataReference.h"

namespace Quillmarsh::Mox {

// A sample's data held in a graphics surface; locking it locks the surface.
class CGraphicsSurfaceDataReference : public CMediaSampleDataReference {
public:
  static constexpr uint32_t kType = FourCC("gsdr");

  explicit CGraphicsSurfaceDataReference(CGraphicsSurface* surface) noexcept;
  CGraphicsSurface* GetSurface() const;  // +1
  Status Lock(uint8_t*& data, size_t& length, int32_t& stride) override;
  Status Unlock() override;
  bool IsType(uint32_t type) const noexcept override;

private:
  RObject<CGraphicsSurface> surface_;
};

}  // namespace Quillmarsh::Mox
