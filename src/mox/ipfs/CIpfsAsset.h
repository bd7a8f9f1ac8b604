#pragma once

#include "mox/ipfs/CIpfsElement.h"
#include "mox/ipfs/CIpfsChapters.h"
#include "mox/ipfs/CIpfsDataFile.h"
#include "mox/ipfs/CIpfsTerritories.h"

namespace Quillmarsh::Mox {

// <asset type="...">: the full film or a preview: its territories, data files and chapters.
class CIpfsAsset : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ipas");

  CIpfsAsset() noexcept : CIpfsElement(kType, "asset") {}
  Status SetType(const char* type) noexcept { return SetAttribute("type", type); }
  CIpfsTerritories* AddTerritories() noexcept { return AddChild<CIpfsTerritories>(); }  // +1
  CIpfsDataFile* AddDataFile() noexcept { return AddChild<CIpfsDataFile>(); }           // +1
  CIpfsChapters* AddChapters() noexcept { return AddChild<CIpfsChapters>(); }           // +1
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsAsset() override = default;
};

}  // namespace Quillmarsh::Mox
