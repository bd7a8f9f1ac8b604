#pragma once
// The context the subtitle renderer draws through: each surface is a new shareable BGRA texture of
// the process-wide shared device, which the video surface opens on its display device without a copy.
// CreateSurface and NewSurface may run on library threads (the shared device serialises itself).
#include "animation/hub/ComPtr.h"
#include "animation/hub/ISharedDevice.h"
#include "mox/graphics/CGraphicsContext.h"

namespace Tavrel {

class CommonGraphicsContext : public Quillmarsh::Mox::CGraphicsContext {
 public:
  static constexpr uint32_t kType = Quillmarsh::Mox::FourCC("c11c");
  explicit CommonGraphicsContext(Quillmarsh::DXTools::ISharedDevice* device) noexcept;

  // A CommonGraphicsSurface over texture (+1), or null when out of memory.
  Quillmarsh::Mox::CGraphicsSurface* NewSurface(Quillmarsh::DXTools::ISharedDeviceTexture* texture);
  // A new shareable texture of the properties' size, wrapped by NewSurface.
  Quillmarsh::Mox::Status CreateSurface(const Quillmarsh::Mox::CVideoProperties* props,
                                        Quillmarsh::Mox::CGraphicsSurface*& out) override;

 private:
  ComPtr<Quillmarsh::DXTools::ISharedDevice> device_;
};

}  // namespace Tavrel
