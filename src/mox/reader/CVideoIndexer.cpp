#include "mox/reader/CVideoIndexer.h"

namespace Quillmarsh::Mox {

CVideoProperties* CVideoIndexer::GetProperties() const noexcept {
  auto* copy = new CVideoProperties(static_cast<const CVideoProperties*>(properties_.get()));
  Refresh(copy);
  return copy;
}

Status CVideoIndexer::GetFirstSampleTimeCode(CTimeCode& out) const noexcept {
  if (!hasTimeCode_) return kErrUnsupported;
  out = firstTimeCode_;
  return kOK;
}

}  // namespace Quillmarsh::Mox
