#pragma once

#include "mox/ipfs/CIpfsAsset.h"
#include "mox/ipfs/CIpfsElement.h"

namespace Quillmarsh::Mox {

// <assets media_type="video" vendor_id="...">: the assets of one title, delivered without its other
// metadata; the assets follow in the order they were added.
class CIpfsAssets : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ipam");

  CIpfsAssets() noexcept : CIpfsElement(kType, "assets") {}
  Status SetMediaType(const char* mediaType) noexcept { return SetAttribute("media_type", mediaType); }
  Status SetVendorId(const char* vendorId) noexcept { return SetAttribute("vendor_id", vendorId); }
  CIpfsAsset* AddAsset() noexcept { return AddChild<CIpfsAsset>(); }  // +1
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsAssets() override = default;
};

}  // namespace Quillmarsh::Mox
