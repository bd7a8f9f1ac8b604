#pragma once
// A library graphics surface over a shareable texture of the process-wide shared device, with the
// CommonSurface that shows it. Made by CommonGraphicsContext, possibly on a library thread; locked by
// one thread at a time.
#include <memory>

#include "animation/hub/ComPtr.h"
#include "animation/hub/ISharedDeviceTexture.h"
#include "mox/graphics/CGraphicsSurface.h"
#include "video/surface/CommonSurface.h"

namespace Tavrel {

class CommonGraphicsSurface : public Quillmarsh::Mox::CGraphicsSurface {
 public:
  static constexpr uint32_t kType = Quillmarsh::Mox::FourCC("c11s");
  explicit CommonGraphicsSurface(Quillmarsh::DXTools::ISharedDeviceTexture* texture);

  std::shared_ptr<CommonSurface> GetCommonSurface() const { return surface_; }
  Quillmarsh::DXTools::ISharedDeviceTexture* GetTexture() const { return surface_->texture11.Get(); }
  Quillmarsh::Mox::Status Lock() override;
  Quillmarsh::Mox::Status Unlock() override;
  bool IsType(uint32_t type) const noexcept override { return type == kType || CGraphicsSurface::IsType(type); }

 protected:
  ~CommonGraphicsSurface() override = default;

 private:
  std::shared_ptr<CommonSurface> surface_;
};

}  // namespace Tavrel
