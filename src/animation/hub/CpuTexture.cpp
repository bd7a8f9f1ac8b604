/*
 * Carries out creation, interface lookup, release, private data and handle queries for the texture
 * object that all device roles share. Role, owner, description, memory and handle are fixed at
 * construction; inside the object only the reference count, the lock flag and the private data map
 * change later, and the map is touched under mutex_. From relies on QueryInterface, which adds a
 * reference for each pointer it hands out.
 */
#include "animation/hub/CpuTexture.h"

#include <cstring>
#include <tuple>

namespace Quillmarsh::DXTools {

ComPtr<CpuTexture> CpuTexture::Create(DeviceRole role, const void* owner, const TextureDesc& desc,
                                      std::shared_ptr<TextureMemory> memory, uint64_t sharedHandle) {
  if (!memory) return nullptr;
  return ComPtr<CpuTexture>::Adopt(new (std::nothrow) CpuTexture(role, owner, desc, std::move(memory), sharedHandle));
}

ComPtr<CpuTexture> CpuTexture::From(IUnknown* object) {
  ComPtr<CpuTexture> texture;
  if (object) object->QueryInterface(kIid, texture.VoidSlot());
  return texture;
}

CpuTexture::CpuTexture(DeviceRole role, const void* owner, const TextureDesc& desc,
                       std::shared_ptr<TextureMemory> memory, uint64_t sharedHandle)
    : role_(role), owner_(owner), desc_(desc), memory_(std::move(memory)), sharedHandle_(sharedHandle) {}

// ITexture is a separate base under each of the three role interfaces, so converting this directly
// would be ambiguous. Going through the role's own interface gives one texture the same address on
// every call, which comparing objects by IUnknown depends on.
ITexture* CpuTexture::RoleTexture() {
  switch (role_) {
    case DeviceRole::kDisplay: return static_cast<IDisplayTexture*>(this);
    case DeviceRole::kRender: return static_cast<IRenderTexture*>(this);
    case DeviceRole::kShared: return static_cast<ISharedDeviceTexture*>(this);
  }
  return static_cast<IDisplayTexture*>(this);
}

HRESULT CpuTexture::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  const bool surface = role_ != DeviceRole::kDisplay;
  if (iid == IUnknown::kIid || iid == ITexture::kIid) {
    *object = RoleTexture();
  } else if (iid == kIid) {
    *object = this;
  } else if (iid == IDisplayTexture::kIid && role_ == DeviceRole::kDisplay) {
    *object = static_cast<IDisplayTexture*>(this);
  } else if (iid == IRenderTexture::kIid && role_ == DeviceRole::kRender) {
    *object = static_cast<IRenderTexture*>(this);
  } else if (iid == ISharedDeviceTexture::kIid && role_ == DeviceRole::kShared) {
    *object = static_cast<ISharedDeviceTexture*>(this);
  } else if (iid == ISurface::kIid && surface) {
    *object = static_cast<ISurface*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

uint32_t CpuTexture::Release() {
  const uint32_t count = count_.Drop();
  if (count == 0) delete this;
  return count;
}

bool CpuTexture::GuidLess::operator()(const GUID& a, const GUID& b) const {
  return std::tie(a.data1, a.data2, a.data3) < std::tie(b.data1, b.data2, b.data3) ||
         (std::tie(a.data1, a.data2, a.data3) == std::tie(b.data1, b.data2, b.data3) &&
          std::memcmp(a.data4, b.data4, sizeof a.data4) < 0);
}

HRESULT CpuTexture::SetPrivateData(const GUID& key, const void* data, uint32_t size) {
  if (!data && size > 0) return E_INVALIDARG;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::lock_guard lock(mutex_);
  // A new key gets an entry here, and an existing one has its bytes replaced whole. Null data with
  // size 0 also arrives here and leaves an empty entry, which GetPrivateData reports as found with
  // size 0, not as D3DERR_NOTFOUND.
  privateData_[key].assign(bytes, bytes + size);
  return S_OK;
}

HRESULT CpuTexture::GetPrivateData(const GUID& key, void* data, uint32_t* size) {
  if (!size) return E_INVALIDARG;
  std::lock_guard lock(mutex_);
  auto found = privateData_.find(key);
  if (found == privateData_.end()) return D3DERR_NOTFOUND;
  const auto stored = static_cast<uint32_t>(found->second.size());
  // The caller's capacity must be read before *size is overwritten. With room for 4 bytes and 8
  // stored, the caller gets E_INVALIDARG and 8 in *size, so it can retry with a large enough
  // buffer.
  const uint32_t room = *size;
  *size = stored;
  if (!data) return S_OK;  // a size query
  if (room < stored) return E_INVALIDARG;
  if (stored > 0) std::memcpy(data, found->second.data(), stored);
  return S_OK;
}

HRESULT CpuTexture::GetSharedHandle(uint64_t* handle) {
  if (!handle) return E_INVALIDARG;
  *handle = sharedHandle_;
  // For a private texture the caller's variable is set to 0 and the call fails.
  return sharedHandle_ != 0 ? S_OK : E_INVALIDARG;
}

}  // namespace Quillmarsh::DXTools
