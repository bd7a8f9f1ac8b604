#pragma once
// The display device: the role whose textures are shown. Formats are Direct3D 9 format values
// (21 A8R8G8B8, 22 X8R8G8B8, ...); rectangles start at (0,0). Made with the multithreaded flag, its
// operations may come from any thread; without it, from one thread only.

#include "animation/hub/IDisplayTexture.h"
#include "animation/hub/IGraphicsDevice.h"

namespace Quillmarsh::DXTools {

// LockRect flags.
constexpr uint32_t kLockReadOnly = 0x10;
constexpr uint32_t kLockDoNotWait = 0x4000;

class IDisplayDevice : public IGraphicsDevice {
 public:
  static constexpr IID kIid{0x474B0463, 0x15EE, 0x4825, {0x9A, 0xBD, 0xA4, 0xE7, 0x0D, 0x32, 0x78, 0xB5}};

  // A render-target texture. With a shared-handle variable holding 0 the texture is shareable and the
  // variable receives its handle; holding a handle, the texture opens those pixels (same size
  // required, else E_INVALIDARG). Without a variable the texture is private.
  virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t format, IDisplayTexture** texture,
                                uint64_t* sharedHandle) = 0;
  // A lockable surface that is never shared (the staging copies).
  virtual HRESULT CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, IDisplayTexture** surface) = 0;
  // Copies the rectangle (0,0)-(width,height) from source to destination, unscaled.
  virtual HRESULT StretchRect(IDisplayTexture* source, IDisplayTexture* destination, uint32_t width,
                              uint32_t height) = 0;
  // D3DERR_WASSTILLDRAWING when asked not to wait while drawing is under way.
  virtual HRESULT LockRect(IDisplayTexture* surface, uint32_t flags) = 0;
  virtual HRESULT UnlockRect(IDisplayTexture* surface) = 0;
  // 0 while the device can show; there is no device loss here, so always 0.
  virtual HRESULT CheckDeviceState() = 0;
};

}  // namespace Quillmarsh::DXTools
