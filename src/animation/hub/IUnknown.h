#pragma once
// The root of every reference-counted graphics object: identity by interface identifier and a count
// changed atomically, so a reference may be taken or dropped on any thread. AddRef and Release return
// the count after the change; Release destroys the object when it reaches zero.

#include <cstdint>

#include "animation/hub/GUID.h"
#include "animation/hub/HRESULT.h"

class IUnknown {
 public:
  static constexpr IID kIid{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

  // On success *object holds a new reference to the interface asked for; otherwise it is null and
  // the result is E_NOINTERFACE (E_INVALIDARG for a null output).
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};
