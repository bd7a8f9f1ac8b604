#pragma once

#include "mox/ipfs/CIpfsElement.h"

namespace Quillmarsh::Mox {

// <territories>: the territories a preview is for, one <territory> each.
class CIpfsTerritories : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("iptr");

  CIpfsTerritories() noexcept : CIpfsElement(kType, "territories") {}
  Status AddTerritory(const char* territory) noexcept { return AddField("territory", territory); }
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsTerritories() override = default;
};

}  // namespace Quillmarsh::Mox
