/*
 * Makes shareable textures on the shared device and wraps each in a CommonGraphicsSurface for the
 * library to draw into.
 */
#include "video/surface/CommonGraphicsContext.h"

#include "video/surface/CommonGraphicsSurface.h"

using namespace Quillmarsh;

namespace Tavrel {

namespace {
constexpr uint32_t kDxgiB8G8R8A8 = 87;
}

CommonGraphicsContext::CommonGraphicsContext(DXTools::ISharedDevice* device) noexcept : CGraphicsContext(kType) {
  device_ = device;
}

Mox::CGraphicsSurface* CommonGraphicsContext::NewSurface(DXTools::ISharedDeviceTexture* texture) {
  return new CommonGraphicsSurface(texture);
}

Mox::Status CommonGraphicsContext::CreateSurface(const Mox::CVideoProperties* props, Mox::CGraphicsSurface*& out) {
  // Cleared first, so each error return leaves the caller with null.
  out = nullptr;
  if (!props || props->GetWidth() <= 0 || props->GetHeight() <= 0) return Mox::kErrInvalidArg;
  if (!device_) return Mox::kErrNotInitialized;
  DXTools::TextureDesc desc;
  desc.width = uint32_t(props->GetWidth());
  desc.height = uint32_t(props->GetHeight());
  desc.format = kDxgiB8G8R8A8;
  desc.bindFlags = DXTools::kBindRenderTarget | DXTools::kBindShaderResource;
  // CommonSurface::EnsureResources later asks this texture for a shared handle, which needs the
  // shared flag.
  desc.miscFlags = DXTools::kMiscShared;
  ComPtr<DXTools::ISharedDeviceTexture> texture;
  if (FAILED(device_->CreateTexture2D(desc, &texture))) return Mox::kErrOutOfMemory;
  // The surface takes its own reference in texture11, so the texture outlives the local pointer.
  out = NewSurface(texture.Get());
  return out ? Mox::kOK : Mox::kErrOutOfMemory;
}

}  // namespace Tavrel
