#pragma once

#include "mox/ipfs/CIpfsElement.h"

namespace Quillmarsh::Mox {

// <attribute name="...">value</attribute>: a named setting of a data file.
class CIpfsAttribute : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ipat");

  CIpfsAttribute() noexcept : CIpfsElement(kType, "attribute") {}
  Status Set(const char* name, const char* value) noexcept {
    Status st = SetAttribute("name", name);
    return st != kOK ? st : SetBody(value);
  }
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsAttribute() override = default;
};

}  // namespace Quillmarsh::Mox
