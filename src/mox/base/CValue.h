#pragma once
// A reference-counted single value, the element of a CValueList (e.g. a four-character code).

#include "mox/base/CObject.h"

namespace Quillmarsh::Mox {

template <class T>
class CValue : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("valu");

  explicit CValue(T value) noexcept : CObject(kType), value_(value) {}
  T Get() const noexcept { return value_; }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CValue() override = default;

 private:
  T value_;
};

}  // namespace Quillmarsh::Mox
