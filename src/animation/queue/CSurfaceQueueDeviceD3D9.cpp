/*
 * Carries out the surface queue's device operations on the display device, translating queue
 * formats, the wait flag and the still-drawing error into that device's terms. Textures arrive as
 * IUnknown and are queried for the display texture interface in each call that takes one. A shared
 * texture is either made here, its handle going back through the out-parameter, or opened from a
 * handle that is then stored on it for ReadSharedHandle. A read-back runs CopyCorner, LockStaging,
 * UnlockStaging on a texture from CreateStagingTexture.
 */
#include "animation/queue/CSurfaceQueueDeviceD3D9.h"

#include "animation/queue/ISurfaceQueue.h"

using Quillmarsh::DXTools::IDisplayTexture;

namespace {

// A failed query leaves the pointer empty, which callers turn into E_INVALIDARG. The reference
// taken here ends with the caller's ComPtr.
ComPtr<IDisplayTexture> DisplayTexture(IUnknown* texture) {
  ComPtr<IDisplayTexture> display;
  display.QI(texture);
  return display;
}

}  // namespace

// Plain and sRGB variants share one display format, so 28 and 29 cannot be told apart after the
// mapping. Callers test for 0 before they reach the device.
uint32_t CSurfaceQueueDeviceD3D9::DisplayFormat(uint32_t dxgiFormat) {
  switch (dxgiFormat) {
    case 10: return 113;  // R16G16B16A16 float -> A16B16G16R16F
    case 24: return 31;   // R10G10B10A2 -> A2B10G10R10
    case 28:
    case 29: return 32;  // R8G8B8A8 (also sRGB) -> A8B8G8R8
    case 87:
    case 91: return 21;  // B8G8R8A8 (also sRGB) -> A8R8G8B8
    case 88: return 22;  // B8G8R8X8 -> X8R8G8B8
    default: return 0;
  }
}

HRESULT CSurfaceQueueDeviceD3D9::CreateSharedTexture(uint32_t width, uint32_t height, uint32_t format,
                                                     ComPtr<IUnknown>& texture, uint64_t* handle) {
  // Cleared first, so that no failure leaves an earlier texture in the caller's pointer.
  texture.Unset();
  const uint32_t displayFormat = DisplayFormat(format);
  if (!handle || displayFormat == 0) return E_INVALIDARG;
  *handle = 0;  // an empty handle variable asks for a new shared texture
  ComPtr<IDisplayTexture> made;
  const HRESULT result = device_->CreateTexture(width, height, displayFormat, &made, handle);
  if (SUCCEEDED(result)) texture = made.Punk();
  return result;
}

bool CSurfaceQueueDeviceD3D9::IsSurfaceInterface(const IID& iid) const { return iid == IDisplayTexture::kIid; }

HRESULT CSurfaceQueueDeviceD3D9::OpenSharedTexture(uint64_t handle, ComPtr<IUnknown>& texture, uint32_t width,
                                                   uint32_t height, uint32_t format) {
  texture.Unset();
  const uint32_t displayFormat = DisplayFormat(format);
  if (displayFormat == 0 || handle == 0) return E_INVALIDARG;
  ComPtr<IDisplayTexture> opened;
  // The non-zero handle makes this call open the existing surface, where the zero in
  // CreateSharedTexture asks for a new one.
  HRESULT result = device_->CreateTexture(width, height, displayFormat, &opened, &handle);
  if (FAILED(result)) return result;
  result = opened->SetPrivateData(kSharedHandleKey, &handle, sizeof handle);
  if (FAILED(result)) return result;  // `opened` releases the texture
  texture = opened.Punk();
  return S_OK;
}

HRESULT CSurfaceQueueDeviceD3D9::ReadSharedHandle(IUnknown* texture, uint64_t* handle) {
  auto display = DisplayTexture(texture);
  if (!display || !handle) return E_INVALIDARG;
  uint32_t size = sizeof *handle;
  const HRESULT result = display->GetPrivateData(kSharedHandleKey, handle, &size);
  // The size goes in as 8 and comes back as the stored length, so private data of another length
  // is refused rather than taken for a handle.
  if (SUCCEEDED(result) && size != sizeof *handle) return E_INVALIDARG;
  return result;
}

HRESULT CSurfaceQueueDeviceD3D9::CreateStagingTexture(uint32_t format, uint32_t width, uint32_t height,
                                                      ComPtr<IUnknown>& texture) {
  texture.Unset();
  const uint32_t displayFormat = DisplayFormat(format);
  if (displayFormat == 0) return E_INVALIDARG;
  ComPtr<IDisplayTexture> made;
  const HRESULT result = device_->CreateRenderTarget(width, height, displayFormat, &made);
  if (SUCCEEDED(result)) texture = made.Punk();
  return result;
}

HRESULT CSurfaceQueueDeviceD3D9::CopyCorner(IUnknown* destination, IUnknown* source, uint32_t width, uint32_t height) {
  auto to = DisplayTexture(destination);
  auto from = DisplayTexture(source);
  if (!to || !from) return E_INVALIDARG;
  return device_->StretchRect(from.Get(), to.Get(), width, height);
}

HRESULT CSurfaceQueueDeviceD3D9::LockStaging(IUnknown* texture, uint32_t flags) {
  auto staging = DisplayTexture(texture);
  if (!staging) return E_INVALIDARG;
  uint32_t lockFlags = Quillmarsh::DXTools::kLockReadOnly;
  if (flags & SURFACE_QUEUE_FLAG_DO_NOT_WAIT) lockFlags |= Quillmarsh::DXTools::kLockDoNotWait;
  const HRESULT result = device_->LockRect(staging.Get(), lockFlags);
  // The queue knows "still drawing" by its DXGI code, so the display device's own code is
  // translated; other results pass through unchanged.
  return result == D3DERR_WASSTILLDRAWING ? DXGI_ERROR_WAS_STILL_DRAWING : result;
}

HRESULT CSurfaceQueueDeviceD3D9::UnlockStaging(IUnknown* texture) {
  auto staging = DisplayTexture(texture);
  if (!staging) return E_INVALIDARG;
  return device_->UnlockRect(staging.Get());
}
