#pragma once
// The one texture class behind every device role. The role decides which interfaces it answers: a
// display texture IDisplayTexture; a render texture IRenderTexture and ISurface; a shared-device
// texture ISharedDeviceTexture and ISurface. The pixels are a TextureMemory, shared with textures
// opened from the same handle. Private data and the lock flag may be used from any thread.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "animation/hub/ComPtr.h"
#include "animation/hub/ComRefCount.h"
#include "animation/hub/IDisplayTexture.h"
#include "animation/hub/IRenderTexture.h"
#include "animation/hub/ISharedDeviceTexture.h"
#include "animation/hub/ISurface.h"
#include "animation/hub/TextureMemory.h"

namespace Quillmarsh::DXTools {

enum class DeviceRole { kDisplay, kRender, kShared };

class CpuTexture final : public IDisplayTexture, public IRenderTexture, public ISharedDeviceTexture, public ISurface {
 public:
  // Answered by every CpuTexture, so a device finds its own class behind any interface pointer.
  static constexpr IID kIid{0x5B0E3C51, 0x2F4D, 0x4C7A, {0x9E, 0x11, 0x3A, 0x6D, 0x70, 0x2B, 0x84, 0xC5}};

  // `owner` names the device the texture belongs to; `sharedHandle` is 0 for a private texture.
  static ComPtr<CpuTexture> Create(DeviceRole role, const void* owner, const TextureDesc& desc,
                                   std::shared_ptr<TextureMemory> memory, uint64_t sharedHandle);
  // The CpuTexture behind an interface pointer (with a reference), or empty for anything else.
  static ComPtr<CpuTexture> From(IUnknown* object);

  HRESULT QueryInterface(const IID& iid, void** object) override;
  uint32_t AddRef() override { return count_.Add(); }
  uint32_t Release() override;

  TextureDesc Desc() const override { return desc_; }
  uint8_t* Bits() override { return memory_->Bits(); }
  int Pitch() const override { return memory_->Pitch(); }
  QImage Image() override { return memory_->Image(); }

  HRESULT SetPrivateData(const GUID& key, const void* data, uint32_t size) override;
  HRESULT GetPrivateData(const GUID& key, void* data, uint32_t* size) override;
  HRESULT GetSharedHandle(uint64_t* handle) override;

  DeviceRole Role() const { return role_; }
  const void* Owner() const { return owner_; }
  const std::shared_ptr<TextureMemory>& Memory() const { return memory_; }
  // A staging lock held on the texture: true when this call took it.
  bool TryLock() { return !locked_.exchange(true); }
  // True when the texture was locked.
  bool Unlock() { return locked_.exchange(false); }

 private:
  CpuTexture(DeviceRole role, const void* owner, const TextureDesc& desc, std::shared_ptr<TextureMemory> memory,
             uint64_t sharedHandle);
  ~CpuTexture() override = default;
  // The interface through which this texture's role sees it (also its IUnknown identity).
  ITexture* RoleTexture();

  ComRefCount count_;
  const DeviceRole role_;
  const void* const owner_;
  const TextureDesc desc_;
  const std::shared_ptr<TextureMemory> memory_;
  const uint64_t sharedHandle_;
  std::atomic<bool> locked_{false};
  std::mutex mutex_;
  struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const;
  };
  std::map<GUID, std::vector<uint8_t>, GuidLess> privateData_;  // guarded by mutex_
};

}  // namespace Quillmarsh::DXTools
