#pragma once
// The IUnknown part of a graphics class with one interface of its own: it answers IUnknown,
// Interface, Self's identifier (when Self declares one) and each of AlsoAnswers (bases of Interface),
// counts references atomically and deletes itself at zero. Self derives from
// ComObject<Self, Interface, ...> and keeps its destructor private.

#include "animation/hub/ComRefCount.h"
#include "animation/hub/IUnknown.h"

template <typename Self, typename Interface = IUnknown, typename... AlsoAnswers>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (iid == IUnknown::kIid || iid == Interface::kIid || iid == Self::kIid) {
      *object = static_cast<Interface*>(this);
    } else if (!(Answer<AlsoAnswers>(iid, object) || ...)) {
      return E_NOINTERFACE;
    }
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
  template <typename Base>
  bool Answer(const IID& iid, void** object) {
    if (iid != Base::kIid) return false;
    *object = static_cast<Base*>(static_cast<Interface*>(this));
    return true;
  }

  ComRefCount count_;
};
