#pragma once
// The queue adapter shared by the render and the shared device, whose interfaces differ only in their
// texture type. Surfaces are handed out as the device's texture or as ISurface; shared handles come
// from the texture itself. `kHonoursDoNotWait` says whether a flush may ask the device not to wait.

#include "animation/hub/ISurface.h"
#include "animation/hub/ITexture.h"
#include "animation/queue/ISurfaceQueue.h"
#include "animation/queue/ISurfaceQueueDevice.h"

template <typename Device, typename Texture, bool kHonoursDoNotWait>
class CSurfaceQueueDeviceTexture2D : public ISurfaceQueueDevice {
 public:
  explicit CSurfaceQueueDeviceTexture2D(Device* device) : device_(device) {}

  HRESULT CreateSharedTexture(uint32_t width, uint32_t height, uint32_t format, ComPtr<IUnknown>& texture,
                              uint64_t* handle) override {
    using namespace Quillmarsh::DXTools;
    texture.Unset();
    if (!handle) return E_INVALIDARG;
    ComPtr<Texture> made;
    HRESULT result = device_->CreateTexture2D(
        TextureDesc{width, height, format, kUsageDefault, kBindRenderTarget | kBindShaderResource, 0, kMiscShared},
        &made);
    if (FAILED(result)) return result;
    result = ReadSharedHandle(made.Get(), handle);
    if (FAILED(result)) return result;  // `made` releases the texture
    texture = made.Punk();
    return S_OK;
  }
  bool IsSurfaceInterface(const IID& iid) const override {
    return iid == Texture::kIid || iid == Quillmarsh::DXTools::ISurface::kIid;
  }
  HRESULT OpenSharedTexture(uint64_t handle, ComPtr<IUnknown>& texture, uint32_t width, uint32_t height,
                            uint32_t format) override {
    texture.Unset();
    ComPtr<Texture> opened;
    const HRESULT result = device_->OpenSharedResource(handle, &opened);
    if (FAILED(result)) return result;
    const auto desc = opened->Desc();
    // The handle must be a surface of the queue's size; the format label is the opening side's.
    if (desc.width != width || desc.height != height || format == 0) return E_INVALIDARG;
    texture = opened.Punk();
    return S_OK;
  }
  HRESULT ReadSharedHandle(IUnknown* texture, uint64_t* handle) override {
    ComPtr<Quillmarsh::DXTools::ISurface> surface;
    if (FAILED(surface.QI(texture)) || !handle) return E_INVALIDARG;
    return surface->GetSharedHandle(handle);
  }
  HRESULT CreateStagingTexture(uint32_t format, uint32_t width, uint32_t height, ComPtr<IUnknown>& texture) override {
    using namespace Quillmarsh::DXTools;
    texture.Unset();
    ComPtr<Texture> made;
    const HRESULT result =
        device_->CreateTexture2D(TextureDesc{width, height, format, kUsageStaging, 0, kCpuAccessRead, 0}, &made);
    if (SUCCEEDED(result)) texture = made.Punk();
    return result;
  }
  HRESULT CopyCorner(IUnknown* destination, IUnknown* source, uint32_t width, uint32_t height) override {
    ComPtr<Texture> to;
    ComPtr<Texture> from;
    if (FAILED(to.QI(destination)) || FAILED(from.QI(source))) return E_INVALIDARG;
    return device_->CopySubresourceRegion(to.Get(), from.Get(), width, height);
  }
  HRESULT LockStaging(IUnknown* texture, uint32_t flags) override {
    ComPtr<Texture> staging;
    if (FAILED(staging.QI(texture))) return E_INVALIDARG;
    const bool doNotWait = kHonoursDoNotWait && (flags & SURFACE_QUEUE_FLAG_DO_NOT_WAIT);
    return device_->Map(staging.Get(), doNotWait ? Quillmarsh::DXTools::kMapDoNotWait : 0);
  }
  HRESULT UnlockStaging(IUnknown* texture) override {
    ComPtr<Texture> staging;
    if (FAILED(staging.QI(texture))) return E_INVALIDARG;
    return device_->Unmap(staging.Get());
  }

 private:
  ComPtr<Device> device_;
};
