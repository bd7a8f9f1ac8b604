#pragma once
// A library graphics surface over a display-device texture: while locked, data, length and stride
// describe the texture's BGRA pixels. UI thread only.
#include "animation/hub/ComPtr.h"
#include "animation/hub/IDisplayDevice.h"
#include "animation/hub/IDisplayTexture.h"
#include "mox/graphics/CGraphicsSurface.h"

class DX9GraphicsSurface : public Quillmarsh::Mox::CGraphicsSurface {
 public:
  static constexpr uint32_t kType = Quillmarsh::Mox::FourCC("dx9s");
  DX9GraphicsSurface() noexcept : CGraphicsSurface(kType) {}

  // Holds surface of device (null clears).
  void SetSurface9(Quillmarsh::DXTools::IDisplayTexture* surface, Quillmarsh::DXTools::IDisplayDevice* device);
  // -19010 without a surface, -19000 when the device cannot lock it.
  Quillmarsh::Mox::Status Lock() override;
  Quillmarsh::Mox::Status Unlock() override;
  bool IsType(uint32_t type) const noexcept override { return type == kType || CGraphicsSurface::IsType(type); }

 private:
  ComPtr<Quillmarsh::DXTools::IDisplayTexture> surface_;
  ComPtr<Quillmarsh::DXTools::IDisplayDevice> device_;
};
