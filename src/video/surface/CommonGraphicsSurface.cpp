/*
 * Exposes a shared texture's memory through the library's lock fields, and keeps the texture
 * inside a CommonSurface that can outlive this object.
 */
#include "video/surface/CommonGraphicsSurface.h"

namespace Tavrel {

CommonGraphicsSurface::CommonGraphicsSurface(Quillmarsh::DXTools::ISharedDeviceTexture* texture)
    : CGraphicsSurface(kType), surface_(std::make_shared<CommonSurface>()) {
  surface_->texture11 = texture;
  // Without a texture the size is left alone and Lock returns kErrNotInitialized.
  if (texture) {
    const Quillmarsh::DXTools::TextureDesc desc = texture->Desc();
    width = int32_t(desc.width);
    height = int32_t(desc.height);
  }
}

Quillmarsh::Mox::Status CommonGraphicsSurface::Lock() {
  Quillmarsh::DXTools::ISharedDeviceTexture* texture = GetTexture();
  if (!texture) return Quillmarsh::Mox::kErrNotInitialized;
  data = texture->Bits();
  stride = texture->Pitch();
  // Row padding counts: 480 rows at a stride of 2560 bytes give 1228800.
  length = size_t(height) * size_t(stride);
  return Quillmarsh::Mox::kOK;
}

Quillmarsh::Mox::Status CommonGraphicsSurface::Unlock() {
  data = nullptr;
  length = 0;
  return Quillmarsh::Mox::kOK;
}

}  // namespace Tavrel
