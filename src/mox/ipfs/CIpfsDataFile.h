#pragma once

#include "mox/ipfs/CIpfsElement.h"
#include "mox/ipfs/CIpfsAttribute.h"

namespace Quillmarsh::Mox {

// <data_file role="...">: one file of the package with its locale, name, size, checksum and attributes.
class CIpfsDataFile : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ipdf");

  CIpfsDataFile() noexcept : CIpfsElement(kType, "data_file") {}
  Status SetRole(const char* role) noexcept { return SetAttribute("role", role); }
  Status SetLocale(const char* locale) noexcept { return SetField("locale", nullptr, "name", locale); }
  Status SetFileName(const char* name) noexcept { return SetField("file_name", name); }
  Status SetSize(const char* bytes) noexcept { return SetField("size", bytes); }
  Status SetChecksum(const char* value, const char* type) noexcept { return SetField("checksum", value, "type", type); }
  CIpfsAttribute* AddAttribute() noexcept { return AddChild<CIpfsAttribute>(); }  // +1
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsDataFile() override = default;
};

}  // namespace Quillmarsh::Mox
