#pragma once

#include "mox/ipfs/CIpfsElement.h"
#include "mox/ipfs/CIpfsTitle.h"

namespace Quillmarsh::Mox {

// <titles>: the titles of a chapter.
class CIpfsTitles : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ipts");

  CIpfsTitles() noexcept : CIpfsElement(kType, "titles") {}
  CIpfsTitle* AddTitle() noexcept { return AddChild<CIpfsTitle>(); }  // +1
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsTitles() override = default;
};

}  // namespace Quillmarsh::Mox
