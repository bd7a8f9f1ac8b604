#pragma once

#include "mox/ipfs/CIpfsElement.h"

namespace Quillmarsh::Mox {

// <title locale="...">text</title>: a chapter title in one language.
class CIpfsTitle : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("iptl");

  CIpfsTitle() noexcept : CIpfsElement(kType, "title") {}
  Status SetTitle(const char* title) noexcept { return SetBody(title); }
  Status SetLocale(const char* locale) noexcept { return SetAttribute("locale", locale); }
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsTitle() override = default;
};

}  // namespace Quillmarsh::Mox
