#pragma once

#include "mox/ipfs/CIpfsAssets.h"
#include "mox/ipfs/CIpfsElement.h"

namespace Quillmarsh::Mox {

// The root <package version="..." xmlns="..."> of a film package's metadata: its language, provider
// and assets. Write renders the whole metadata.
class CIpfsPackage : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ippk");

  CIpfsPackage() noexcept : CIpfsElement(kType, "package") {}
  Status SetVersion(const char* version) noexcept { return SetAttribute("version", version); }
  Status SetXmlns(const char* uri) noexcept { return SetAttribute("xmlns", uri); }
  Status SetLanguage(const char* language) noexcept { return SetField("language", language); }
  Status SetProvider(const char* provider) noexcept { return SetField("provider", provider); }
  CIpfsAssets* AddAssets() noexcept { return AddChild<CIpfsAssets>(); }  // +1
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsPackage() override = default;
};

}  // namespace Quillmarsh::Mox
