/*
 * Opens a shared texture on the display device through its handle and publishes the pixels as an
 * image. EnsureResources must succeed, or a renderer must store surface9, before MakeDirty can.
 */
#include "video/surface/CommonSurface.h"

#include "animation/hub/DXCentral.h"
#include "animation/hub/ISurface.h"
#include "core/util/Log.h"

using namespace Quillmarsh::DXTools;

namespace Tavrel {

bool CommonSurface::EnsureResources(IDisplayDevice* device) {
  // A renderer's own target returns here, having no texture11.
  if (surface9) return true;
  if (!texture11 || !device) return false;
  if (!texture9) {
    const TextureDesc desc = texture11->Desc();
    ComPtr<ISurface> resource;
    if (FAILED(resource.QI(texture11.Get()))) {
      Zell::Log("failed to get dxgi resource from dx11 surface");
      return false;
    }
    uint64_t handle = 0;
    if (FAILED(resource->GetSharedHandle(&handle)) || handle == 0) {
      Zell::Log("failed to get dxgi shared handle.");
      return false;
    }
    const uint32_t format = DxgiFormatToD3D(desc.format);
    if (format == 0) return false;
    // Passing a non-zero handle makes the device open the existing shared texture instead of
    // allocating a new one.
    if (FAILED(device->CreateTexture(desc.width, desc.height, format, &texture9, &handle))) {
      Zell::Log("failed to create dx9 shared texture");
      return false;
    }
  }
  surface9 = texture9;
  return true;
}

bool CommonSurface::MakeDirty() {
  if (!surface9) return false;
  // The image is fetched once; later calls only raise the count, as the image shares the texture's
  // pixels.
  if (!backBufferSet_) {
    image_ = surface9->Image();
    backBufferSet_ = true;
  }
  ++dirtyCount_;
  return true;
}

}  // namespace Tavrel
