#pragma once
// What the three device roles do alike, over CPU memory: make and open textures of their role, copy
// corners, and take the staging locks with their test seams. A multithreaded device serialises these
// operations on its own mutex; a single-threaded one takes no lock. The devices' interfaces forward
// here.

#include <atomic>
#include <mutex>

#include "animation/hub/CpuTexture.h"

namespace Quillmarsh::DXTools {

class CpuDevice {
 public:
  // `stillDrawing` is the role's own "still drawing" result.
  CpuDevice(DeviceRole role, bool multithreaded, HRESULT stillDrawing);

  // A texture of this device; with kMiscShared it gets a shared handle.
  HRESULT CreateTexture(const TextureDesc& desc, ComPtr<CpuTexture>& texture);
  // This device's texture over the memory of the handle, described by `desc` (which says the size it
  // must have when its sides are not 0).
  HRESULT OpenTexture(uint64_t handle, TextureDesc desc, ComPtr<CpuTexture>& texture);
  // Copies the rectangle (0,0)-(width,height); both textures must be this device's and hold it.
  HRESULT Copy(IUnknown* destination, IUnknown* source, uint32_t width, uint32_t height);
  HRESULT Lock(IUnknown* texture, bool doNotWait);
  HRESULT Unlock(IUnknown* texture);

  void SetStillDrawingLocks(uint32_t locks) { stillDrawingLocks_ = locks; }
  void SetFailingLocks(uint32_t locks) { failingLocks_ = locks; }

 private:
  // This device's texture behind the pointer, or empty.
  ComPtr<CpuTexture> Own(IUnknown* object) const;
  std::unique_lock<std::mutex> Guard();
  // Counts one use of a seam down; true when it applied.
  static bool Take(std::atomic<uint32_t>& seam);

  const DeviceRole role_;
  const bool multithreaded_;
  const HRESULT stillDrawing_;
  std::atomic<uint32_t> stillDrawingLocks_{0};
  std::atomic<uint32_t> failingLocks_{0};
  std::mutex mutex_;  // serialises the copies of a multithreaded device
};

}  // namespace Quillmarsh::DXTools
