/*
 * Implements texture creation, sharing, copying and locking on plain memory. A texture is a
 * device's own object over a TextureMemory that several textures may share: CreateTexture
 * allocates and optionally registers it, and OpenTexture finds it again by handle. The other
 * operations first pass their untyped pointers through Own, which decides whether this device may
 * touch them.
 */
#include "animation/hub/CpuDevice.h"

#include <cstring>

#include "animation/hub/SharedHandleRegistry.h"

namespace Quillmarsh::DXTools {

CpuDevice::CpuDevice(DeviceRole role, bool multithreaded, HRESULT stillDrawing)
    : role_(role), multithreaded_(multithreaded), stillDrawing_(stillDrawing) {}

std::unique_lock<std::mutex> CpuDevice::Guard() {
  // A default-constructed unique_lock holds no mutex, so Copy can keep the result either way.
  return multithreaded_ ? std::unique_lock(mutex_) : std::unique_lock<std::mutex>();
}

HRESULT CpuDevice::CreateTexture(const TextureDesc& desc, ComPtr<CpuTexture>& texture) {
  texture.Unset();
  if (desc.width == 0 || desc.height == 0 || desc.format == 0) return E_INVALIDARG;
  if (desc.width > TextureMemory::kMaxSide || desc.height > TextureMemory::kMaxSide) return E_INVALIDARG;
  auto memory = TextureMemory::Create(desc.width, desc.height);
  if (!memory) return E_OUTOFMEMORY;
  const uint64_t handle = (desc.miscFlags & kMiscShared) ? SharedHandleRegistry::Register(memory) : 0;
  texture = CpuTexture::Create(role_, this, desc, std::move(memory), handle);
  return texture ? S_OK : E_OUTOFMEMORY;
}

HRESULT CpuDevice::OpenTexture(uint64_t handle, TextureDesc desc, ComPtr<CpuTexture>& texture) {
  texture.Unset();
  auto memory = SharedHandleRegistry::Find(handle);
  if (!memory) return E_INVALIDARG;
  // A side of 0 accepts any size: for 640x480 memory, 640x0 passes and is filled in below, while
  // 640x400 is refused.
  if ((desc.width != 0 && desc.width != memory->Width()) || (desc.height != 0 && desc.height != memory->Height())) {
    return E_INVALIDARG;
  }
  desc.width = memory->Width();
  desc.height = memory->Height();
  desc.miscFlags |= kMiscShared;
  texture = CpuTexture::Create(role_, this, desc, std::move(memory), handle);
  return texture ? S_OK : E_OUTOFMEMORY;
}

ComPtr<CpuTexture> CpuDevice::Own(IUnknown* object) const {
  auto texture = CpuTexture::From(object);
  // A texture of another device or role is treated like no texture at all, which callers answer
  // with E_INVALIDARG.
  if (texture && (texture->Owner() != this || texture->Role() != role_)) texture.Unset();
  return texture;
}

HRESULT CpuDevice::Copy(IUnknown* destination, IUnknown* source, uint32_t width, uint32_t height) {
  auto to = Own(destination);
  auto from = Own(source);
  if (!to || !from) return E_INVALIDARG;
  const auto& target = to->Memory();
  const auto& origin = from->Memory();
  if (width > target->Width() || width > origin->Width() || height > target->Height() || height > origin->Height()) {
    return E_INVALIDARG;
  }
  auto guard = Guard();
  // Compares the memory, not the textures: two textures opened on one handle already show the same
  // pixels, and memcpy must not be given overlapping ranges.
  if (target == origin) return S_OK;
  for (uint32_t row = 0; row < height; ++row) {
    // Goes row by row because the two pitches may differ. A pixel takes 4 bytes, so a width of 100
    // copies 400 bytes and leaves the rest of the row alone.
    std::memcpy(target->Bits() + size_t{row} * target->Pitch(), origin->Bits() + size_t{row} * origin->Pitch(),
                size_t{width} * 4);
  }
  return S_OK;
}

bool CpuDevice::Take(std::atomic<uint32_t>& seam) {
  uint32_t left = seam.load();
  // A failed exchange reloads left, so the loop retries with the current count and stops at 0
  // instead of wrapping. From 2, two calls return true and the third false.
  while (left > 0 && !seam.compare_exchange_weak(left, left - 1)) {
  }
  return left > 0;
}

HRESULT CpuDevice::Lock(IUnknown* object, bool doNotWait) {
  auto texture = Own(object);
  if (!texture) return E_INVALIDARG;
  // Tested first, so a lock failed here does not use up a still-drawing count; a lock that may
  // wait never uses one either.
  if (Take(failingLocks_)) return E_FAIL;
  // The copy is done when it returns, so only a seam makes a lock that would not wait find it drawing.
  if (doNotWait && Take(stillDrawingLocks_)) return stillDrawing_;
  return texture->TryLock() ? S_OK : E_INVALIDARG;
}

HRESULT CpuDevice::Unlock(IUnknown* object) {
  auto texture = Own(object);
  if (!texture) return E_INVALIDARG;
  return texture->Unlock() ? S_OK : E_INVALIDARG;
}

}  // namespace Quillmarsh::DXTools
