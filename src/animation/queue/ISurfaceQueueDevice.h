#pragma once
// The queue's view of one device of any role: the nine operations the queue needs, implemented once
// per role (CSurfaceQueueDeviceD3D9 for the display device, D3D10 for the render device, D3D11 for the
// shared device). Not reference counted: the queue, producer or consumer that makes it owns it. It
// holds one reference on its device. Textures pass as IUnknown of the device's texture interface.

#include <cstdint>
#include <memory>

#include "animation/hub/ComPtr.h"

class ISurfaceQueueDevice {
 public:
  virtual ~ISurfaceQueueDevice() = default;

  // A shareable render-target texture and its shared handle.
  virtual HRESULT CreateSharedTexture(uint32_t width, uint32_t height, uint32_t format, ComPtr<IUnknown>& texture,
                                      uint64_t* handle) = 0;
  // True when a dequeued surface may be handed out under that identifier.
  virtual bool IsSurfaceInterface(const IID& iid) const = 0;
  // This device's texture over a surface made on another device.
  virtual HRESULT OpenSharedTexture(uint64_t handle, ComPtr<IUnknown>& texture, uint32_t width, uint32_t height,
                                    uint32_t format) = 0;
  virtual HRESULT ReadSharedHandle(IUnknown* texture, uint64_t* handle) = 0;
  // The small texture a flush reads back.
  virtual HRESULT CreateStagingTexture(uint32_t format, uint32_t width, uint32_t height, ComPtr<IUnknown>& texture) = 0;
  // Copies the rectangle (0,0)-(width,height) from source to destination.
  virtual HRESULT CopyCorner(IUnknown* destination, IUnknown* source, uint32_t width, uint32_t height) = 0;
  // Maps the staging texture for reading; with SURFACE_QUEUE_FLAG_DO_NOT_WAIT it must not wait.
  virtual HRESULT LockStaging(IUnknown* texture, uint32_t flags) = 0;
  virtual HRESULT UnlockStaging(IUnknown* texture) = 0;
};

// The adapter for the device, chosen by asking it for the display, render and shared device
// interfaces in this order; E_INVALIDARG for a device of none of them.
HRESULT CreateSurfaceQueueDevice(IUnknown* device, std::unique_ptr<ISurfaceQueueDevice>& adapter);
