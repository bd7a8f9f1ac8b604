#pragma once
// The metadata a decoded video sample carries when its track has a time code: the time code of that
// very frame (time-code breaks included), read with CAssetVideoIndexer::GetTimeCode. Immutable; any
// thread.

#include "mox/base/CObject.h"
#include "mox/time/CTimeCode.h"

namespace Quillmarsh::Mox {

class CTimeCodeMetadata : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("tcmd");

  explicit CTimeCodeMetadata(const CTimeCode& timeCode) noexcept : CObject(kType), timeCode_(timeCode) {}

  const CTimeCode& GetTimeCodeValue() const noexcept { return timeCode_; }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CTimeCodeMetadata() override = default;

 private:
  const CTimeCode timeCode_;
};

}  // namespace Quillmarsh::Mox
