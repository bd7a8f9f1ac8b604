#pragma once
// The context a renderer gives its format converter: every surface it asks for is the one the
// renderer set, so the converter writes straight into the renderer's locked target. UI thread only.
#include "mox/base/RObject.h"
#include "mox/graphics/CGraphicsContext.h"

class RendaGraphicsContext : public Quillmarsh::Mox::CGraphicsContext {
 public:
  static constexpr uint32_t kType = Quillmarsh::Mox::FourCC("~RGC");
  RendaGraphicsContext() noexcept : CGraphicsContext(kType) {}

  // Holds surface with a reference of its own (null clears).
  void SetSurface(Quillmarsh::Mox::CGraphicsSurface* surface) noexcept { surface_.SafeAcquire(surface); }
  // The held surface (+1), null when none; 0 whatever the properties.
  Quillmarsh::Mox::Status CreateSurface(const Quillmarsh::Mox::CVideoProperties* props,
                                        Quillmarsh::Mox::CGraphicsSurface*& out) override;

 private:
  Quillmarsh::Mox::RObject<Quillmarsh::Mox::CGraphicsSurface> surface_;
};
