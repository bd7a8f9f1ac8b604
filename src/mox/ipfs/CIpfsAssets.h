#pragma once

#include "mox/ipfs/CIpfsAsset.h"
#include "mox/ipfs/CIpfsElement.h"

namespace Quillmarsh::Mox {

// The package's media element, named by its media type ("video" unless set): its vendor identifier,
// then an <assets> list that holds the assets in the order they were added.
class CIpfsAssets : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ipam");

  CIpfsAssets() noexcept : CIpfsElement(kType, "video") {}
  // kErrInvalidArg for a text that is not an XML name.
  Status SetMediaType(const char* mediaType) noexcept { return SetName(mediaType); }
  Status SetVendorId(const char* vendorId) noexcept { return SetField("vendor_id", vendorId); }
  CIpfsAsset* AddAsset() noexcept;  // +1
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsAssets() override = default;

 private:
  RObject<CIpfsElement> list_;  // the <assets> element, made with the first asset
};

}  // namespace Quillmarsh::Mox
