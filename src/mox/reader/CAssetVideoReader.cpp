#include "mox/reader/CAssetVideoReader.h"

namespace Quillmarsh::Mox {

CAssetVideoReader::CAssetVideoReader(uint32_t type) noexcept : CMediaReader(type) {}
Status CAssetVideoReader::ReadSample(CVideoSample*& out) {
  out = nullptr;
  return IsBegun() ? OnReadSample(out) : kErrNotInitialized;
}
Status CAssetVideoReader::OnReadSample(CVideoSample*&) { return kErrUnsupported; }
CVideoProperties* CAssetVideoReader::GetProperties() const { return nullptr; }
Status CAssetVideoReader::SetDirection(int32_t direction) { return direction == 1 ? kOK : kErrUnsupported; }
bool CAssetVideoReader::IsType(uint32_t type) const noexcept { return type == kType || CMediaReader::IsType(type); }

}  // namespace Quillmarsh::Mox
