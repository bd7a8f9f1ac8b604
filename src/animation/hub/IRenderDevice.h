#pragma once
// The render device: the role that draws, with 2D drawing over its textures. One thread uses it (the
// UI thread in the animation view).

#include "animation/hub/IGraphicsDevice.h"
#include "animation/hub/IRenderTexture.h"

namespace Quillmarsh::DXTools {

// Map flag: answer DXGI_ERROR_WAS_STILL_DRAWING instead of waiting.
constexpr uint32_t kMapDoNotWait = 0x100000;

class IRenderDevice : public IGraphicsDevice {
 public:
  static constexpr IID kIid{0xA1852559, 0x06B7, 0x411D, {0xA9, 0x3C, 0xD9, 0x9A, 0xF8, 0x91, 0x95, 0x77}};

  virtual HRESULT CreateTexture2D(const TextureDesc& desc, IRenderTexture** texture) = 0;
  // This device's texture over the pixels of a shared handle.
  virtual HRESULT OpenSharedResource(uint64_t handle, IRenderTexture** texture) = 0;
  // Copies the rectangle (0,0)-(width,height) from source to destination.
  virtual HRESULT CopySubresourceRegion(IRenderTexture* destination, IRenderTexture* source, uint32_t width,
                                        uint32_t height) = 0;
  virtual HRESULT Map(IRenderTexture* texture, uint32_t mapFlags) = 0;
  virtual HRESULT Unmap(IRenderTexture* texture) = 0;
  // The feature level the device was made at (0xA000, 0x9300, 0x9200 or 0x9100).
  virtual uint32_t GetFeatureLevel() const = 0;
  // Drawing is finished when it returns (it always is here).
  virtual void Flush() = 0;
};

}  // namespace Quillmarsh::DXTools
