/*
 * Turns the display device's calls into operations on core_, which makes, opens, copies and locks
 * the textures. New textures arrive in a ComPtr and leave through Detach, so the caller owns the
 * reference and must release it; a failed creation leaves null in the caller's pointer.
 */
#include "animation/hub/DisplayDevice.h"

namespace Quillmarsh::DXTools {

ComPtr<IDisplayDevice> DisplayDevice::Create(bool multithreaded) {
  return ComPtr<IDisplayDevice>::Adopt(new (std::nothrow) DisplayDevice(multithreaded));
}

DisplayDevice::DisplayDevice(bool multithreaded) : core_(DeviceRole::kDisplay, multithreaded, D3DERR_WASSTILLDRAWING) {}

HRESULT DisplayDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t format, IDisplayTexture** texture,
                                     uint64_t* sharedHandle) {
  if (!texture) return E_INVALIDARG;
  *texture = nullptr;
  const TextureDesc desc{width, height, format, kUsageDefault, kBindRenderTarget, 0, sharedHandle ? kMiscShared : 0};
  ComPtr<CpuTexture> made;
  HRESULT result;
  // The handle variable picks the path: no variable makes a private texture, one holding 0 makes a
  // shared texture and receives its handle, and one holding 7 opens the pixels behind handle 7.
  if (sharedHandle && *sharedHandle != 0) {
    if (width == 0 || height == 0 || format == 0) return E_INVALIDARG;
    result = core_.OpenTexture(*sharedHandle, desc, made);
  } else {
    result = core_.CreateTexture(desc, made);
    if (SUCCEEDED(result) && sharedHandle) made->GetSharedHandle(sharedHandle);
  }
  if (SUCCEEDED(result)) *texture = static_cast<IDisplayTexture*>(made.Detach());
  return result;
}

HRESULT DisplayDevice::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, IDisplayTexture** surface) {
  if (!surface) return E_INVALIDARG;
  *surface = nullptr;
  ComPtr<CpuTexture> made;
  const HRESULT result =
      core_.CreateTexture(TextureDesc{width, height, format, kUsageDefault, kBindRenderTarget}, made);
  if (SUCCEEDED(result)) *surface = static_cast<IDisplayTexture*>(made.Detach());
  return result;
}

HRESULT DisplayDevice::StretchRect(IDisplayTexture* source, IDisplayTexture* destination, uint32_t width,
                                   uint32_t height) {
  // The core takes the destination first, the reverse of this method's parameters.
  return core_.Copy(destination, source, width, height);
}

HRESULT DisplayDevice::LockRect(IDisplayTexture* surface, uint32_t flags) {
  // Just the kLockDoNotWait bit is passed on: 0x4010 gives true, while kLockReadOnly alone (0x10)
  // gives false.
  return core_.Lock(surface, (flags & kLockDoNotWait) != 0);
}

HRESULT DisplayDevice::UnlockRect(IDisplayTexture* surface) { return core_.Unlock(surface); }

}  // namespace Quillmarsh::DXTools
