#pragma once
// The process-wide shared device: the role the decoders and the video renderers share. Its operations
// are serialised inside, so any thread may use it.

#include "animation/hub/IGraphicsDevice.h"
#include "animation/hub/ISharedDeviceTexture.h"

namespace Quillmarsh::DXTools {

class ISharedDevice : public IGraphicsDevice {
 public:
  static constexpr IID kIid{0x9943C360, 0x5999, 0x4AA4, {0x8D, 0x8B, 0xA7, 0x4D, 0x3F, 0x41, 0x41, 0x1C}};

  virtual HRESULT CreateTexture2D(const TextureDesc& desc, ISharedDeviceTexture** texture) = 0;
  virtual HRESULT OpenSharedResource(uint64_t handle, ISharedDeviceTexture** texture) = 0;
  virtual HRESULT CopySubresourceRegion(ISharedDeviceTexture* destination, ISharedDeviceTexture* source, uint32_t width,
                                        uint32_t height) = 0;
  // With kMapDoNotWait (IRenderDevice.h) it answers DXGI_ERROR_WAS_STILL_DRAWING instead of waiting.
  virtual HRESULT Map(ISharedDeviceTexture* texture, uint32_t mapFlags) = 0;
  virtual HRESULT Unmap(ISharedDeviceTexture* texture) = 0;
};

}  // namespace Quillmarsh::DXTools
