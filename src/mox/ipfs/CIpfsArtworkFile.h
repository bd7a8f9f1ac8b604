#pragma once

#include "mox/ipfs/CIpfsElement.h"

namespace Quillmarsh::Mox {

// <artwork_file>: the image file of a chapter with its size and checksum.
class CIpfsArtworkFile : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ipaw");

  CIpfsArtworkFile() noexcept : CIpfsElement(kType, "artwork_file") {}
  Status SetFileName(const char* name) noexcept { return SetField("file_name", name); }
  Status SetChecksum(const char* value, const char* type) noexcept { return SetField("checksum", value, "type", type); }
  Status SetSize(const char* bytes) noexcept { return SetField("size", bytes); }
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsArtworkFile() override = default;
};

}  // namespace Quillmarsh::Mox
