#pragma once
// The queue's adapter for the display device. Display textures keep no shared handle of their own,
// so a surface opened here carries its handle as private data, where ReadSharedHandle finds it. It
// honours "do not wait" on its staging locks.

#include "animation/hub/IDisplayDevice.h"
#include "animation/queue/ISurfaceQueueDevice.h"

class CSurfaceQueueDeviceD3D9 final : public ISurfaceQueueDevice {
 public:
  // Where an opened surface keeps its shared handle (8 bytes).
  static constexpr GUID kSharedHandleKey{0x91FACF2D, 0xE464, 0x4495, {0x84, 0xA6, 0x37, 0xBE, 0xD3, 0x56, 0x8D, 0xA3}};

  explicit CSurfaceQueueDeviceD3D9(Quillmarsh::DXTools::IDisplayDevice* device) : device_(device) {}

  // The display format of a queue format: 10 -> 113, 24 -> 31, 28 and 29 -> 32, 87 and 91 -> 21,
  // 88 -> 22; 0 for any other (refused).
  static uint32_t DisplayFormat(uint32_t dxgiFormat);

  HRESULT CreateSharedTexture(uint32_t width, uint32_t height, uint32_t format, ComPtr<IUnknown>& texture,
                              uint64_t* handle) override;
  bool IsSurfaceInterface(const IID& iid) const override;
  HRESULT OpenSharedTexture(uint64_t handle, ComPtr<IUnknown>& texture, uint32_t width, uint32_t height,
                            uint32_t format) override;
  HRESULT ReadSharedHandle(IUnknown* texture, uint64_t* handle) override;
  HRESULT CreateStagingTexture(uint32_t format, uint32_t width, uint32_t height, ComPtr<IUnknown>& texture) override;
  HRESULT CopyCorner(IUnknown* destination, IUnknown* source, uint32_t width, uint32_t height) override;
  HRESULT LockStaging(IUnknown* texture, uint32_t flags) override;
  HRESULT UnlockStaging(IUnknown* texture) override;

 private:
  ComPtr<Quillmarsh::DXTools::IDisplayDevice> device_;
};
