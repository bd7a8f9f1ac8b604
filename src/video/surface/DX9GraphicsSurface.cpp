/*
 * Lends a display texture's memory to library code: Lock maps the texture and publishes its
 * layout, Unlock unmaps it and withdraws the pointer, so pixels may be touched only between the
 * two.
 */
#include "video/surface/DX9GraphicsSurface.h"

#include "core/util/Log.h"

using namespace Quillmarsh;

void DX9GraphicsSurface::SetSurface9(DXTools::IDisplayTexture* surface, DXTools::IDisplayDevice* device) {
  surface_ = surface;
  device_ = surface ? device : nullptr;
}

Mox::Status DX9GraphicsSurface::Lock() {
  if (!surface_ || !device_) return Mox::kErrNotInitialized;
  if (FAILED(device_->LockRect(surface_.Get(), 0))) {
    Zell::Log("failed to lock dx9 source surface");
    return Mox::kErrFailed;
  }
  const DXTools::TextureDesc desc = surface_->Desc();
  data = surface_->Bits();
  stride = surface_->Pitch();
  width = int32_t(desc.width);
  height = int32_t(desc.height);
  format = Mox::FourCC("BGRA");
  // Counts the full pitch of each row: 1080 rows of 7680 bytes give 8294400.
  length = size_t(desc.height) * size_t(stride);
  return Mox::kOK;
}

Mox::Status DX9GraphicsSurface::Unlock() {
  if (surface_ && device_) device_->UnlockRect(surface_.Get());
  data = nullptr;
  length = 0;
  return Mox::kOK;
}
