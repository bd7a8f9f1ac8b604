#include "mox/ipfs/CIpfsAssets.h"

namespace Quillmarsh::Mox {

namespace {

class AssetList : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ipal");
  AssetList() noexcept : CIpfsElement(kType, "assets") {}
  CIpfsAsset* AddAsset() noexcept { return AddChild<CIpfsAsset>(); }

 protected:
  ~AssetList() override = default;
};

}  // namespace

CIpfsAsset* CIpfsAssets::AddAsset() noexcept {
  if (!list_) list_.Adopt(AddChild<AssetList>());
  return list_ ? static_cast<AssetList*>(list_.get())->AddAsset() : nullptr;
}

}  // namespace Quillmarsh::Mox
