#pragma once
// The IUnknown part of a graphics class that has one interface of its own: it answers IUnknown and
// Self::kIid (and Base::kIid when it derives from an interface), counts references atomically and
// deletes itself at zero. Self derives from ComObject<Self, Base> and makes its destructor private.

#include "animation/hub/ComRefCount.h"
#include "animation/hub/IUnknown.h"

template <typename Self, typename Base = IUnknown>
class ComObject : public Base {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (iid != IUnknown::kIid && iid != Base::kIid && iid != Self::kIid) return E_NOINTERFACE;
    *object = static_cast<Self*>(this);
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return count_.Add(); }
  uint32_t Release() override {
    const uint32_t count = count_.Drop();
    if (count == 0) delete this;
    return count;
  }

 protected:
  ComObject() = default;
  ~ComObject() override = default;

 private:
  ComRefCount count_;
};
