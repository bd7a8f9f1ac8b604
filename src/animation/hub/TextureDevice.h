/*
 * Keeps the reference count and the interface lookup itself and passes the texture work to one
 * CpuDevice core. The core makes or opens each texture as a CpuTexture, which goes out to the
 * caller as the device's own texture interface. The role and the threading choice are fixed when
 * the derived device constructs this base.
 */
#pragma once
// The common implementation of the render and shared devices, whose interfaces differ only in their
// texture type: `Interface` is IRenderDevice or ISharedDevice, `Texture` its texture interface.

#include "animation/hub/ComRefCount.h"
#include "animation/hub/CpuDevice.h"
#include "animation/hub/IRenderDevice.h"

namespace Quillmarsh::DXTools {

template <typename Interface, typename Texture>
class TextureDevice : public Interface {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    // The same Interface pointer answers all three identifiers, so callers may hold it as any of
    // these types.
    if (iid != IUnknown::kIid && iid != IGraphicsDevice::kIid && iid != Interface::kIid) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return count_.Add(); }
  uint32_t Release() override {
    // The count is kept in a local because the member is gone after the delete.
    const uint32_t count = count_.Drop();
    if (count == 0) delete this;
    return count;
  }

  HRESULT CreateTexture2D(const TextureDesc& desc, Texture** texture) override {
    if (!texture) return E_INVALIDARG;
    *texture = nullptr;
    ComPtr<CpuTexture> made;
    const HRESULT result = core_.CreateTexture(desc, made);
    // Detach hands the reference to the caller, who must release it; the cast selects the Texture
    // base of the object.
    if (SUCCEEDED(result)) *texture = static_cast<Texture*>(made.Detach());
    return result;
  }
  HRESULT OpenSharedResource(uint64_t handle, Texture** texture) override {
    if (!texture) return E_INVALIDARG;
    *texture = nullptr;
    ComPtr<CpuTexture> made;
    // The caller has only a handle to give, so the description passed along is a default one.
    const HRESULT result = core_.OpenTexture(handle, TextureDesc{}, made);
    if (SUCCEEDED(result)) *texture = static_cast<Texture*>(made.Detach());
    return result;
  }
  HRESULT CopySubresourceRegion(Texture* destination, Texture* source, uint32_t width, uint32_t height) override {
    return core_.Copy(destination, source, width, height);
  }
  HRESULT Map(Texture* texture, uint32_t mapFlags) override {
    // Only kMapDoNotWait is looked at; other flag bits have no effect.
    return core_.Lock(texture, (mapFlags & kMapDoNotWait) != 0);
  }
  HRESULT Unmap(Texture* texture) override { return core_.Unlock(texture); }

  void SetStillDrawingLocks(uint32_t locks) override { core_.SetStillDrawingLocks(locks); }
  void SetFailingLocks(uint32_t locks) override { core_.SetFailingLocks(locks); }

 protected:
  TextureDevice(DeviceRole role, bool multithreaded) : core_(role, multithreaded, DXGI_ERROR_WAS_STILL_DRAWING) {}
  virtual ~TextureDevice() = default;

 private:
  ComRefCount count_;
  CpuDevice core_;
};

}  // namespace Quillmarsh::DXTools
