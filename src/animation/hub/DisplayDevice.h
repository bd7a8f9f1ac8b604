/*
 * Declares the display role as a thin shell around a CpuDevice: texture work, locking and the test
 * settings for locks are forwarded to that one member, while the device state is answered on the
 * spot.
 */
#pragma once
// The display device over CPU memory (see IDisplayDevice). Made by DXCentral::CreateDevice9.

#include "animation/hub/ComObject.h"
#include "animation/hub/CpuDevice.h"
#include "animation/hub/IDisplayDevice.h"

namespace Quillmarsh::DXTools {

class DisplayDevice final : public ComObject<DisplayDevice, IDisplayDevice, IGraphicsDevice> {
 public:
  static ComPtr<IDisplayDevice> Create(bool multithreaded);

  HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t format, IDisplayTexture** texture,
                        uint64_t* sharedHandle) override;
  HRESULT CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, IDisplayTexture** surface) override;
  HRESULT StretchRect(IDisplayTexture* source, IDisplayTexture* destination, uint32_t width, uint32_t height) override;
  HRESULT LockRect(IDisplayTexture* surface, uint32_t flags) override;
  HRESULT UnlockRect(IDisplayTexture* surface) override;
  HRESULT CheckDeviceState() override { return S_OK; }

  void SetStillDrawingLocks(uint32_t locks) override { core_.SetStillDrawingLocks(locks); }
  void SetFailingLocks(uint32_t locks) override { core_.SetFailingLocks(locks); }

 private:
  // Private like the destructor, so outside code has to go through Create and hold the device by
  // reference.
  explicit DisplayDevice(bool multithreaded);
  ~DisplayDevice() override = default;

  // Held by value, so it lives exactly as long as the device; the constructor sets its role to
  // kDisplay.
  CpuDevice core_;
};

}  // namespace Quillmarsh::DXTools
