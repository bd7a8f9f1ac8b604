#pragma once
// The metadata a decoded video sample carries when its track has a time code: the time code of that
// very frame (time-code breaks included). Immutable; any thread.

#include "mox/base/CObject.h"
#include "mox/props/CVideoProperties.h"
#include "mox/time/CTimeCode.h"

namespace Quillmarsh::Mox {

class CTimeCodeMetadata : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("tcmd");

  explicit CTimeCodeMetadata(const CTimeCode& timeCode) noexcept : CObject(kType), timeCode_(timeCode) {}

  const CTimeCode& GetTimeCodeValue() const noexcept { return timeCode_; }

  // The time code a sample's metadata carries: kErrInvalidArg without metadata, kErrUnsupported when the
  // metadata holds none. The properties are not needed: the code is complete.
  static Status GetTimeCode(CTimeCode& out, const CVideoProperties* properties, CObject* metadata) noexcept {
    (void)properties;
    if (!metadata) return kErrInvalidArg;
    if (!metadata->IsType(kType)) return kErrUnsupported;
    out = static_cast<CTimeCodeMetadata*>(metadata)->timeCode_;
    return kOK;
  }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CTimeCodeMetadata() override = default;

 private:
  const CTimeCode timeCode_;
};

}  // namespace Quillmarsh::Mox
