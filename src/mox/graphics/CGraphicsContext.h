#pragma once

#include "mox/graphics/CGraphicsSurface.h"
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
  bool IsType(uint32_t type) const noexcept override;
};

}  // namespace Quillmarsh::Mox
