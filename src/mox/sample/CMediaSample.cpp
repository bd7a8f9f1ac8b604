#include "mox/sample/CMediaSample.h"

namespace Quillmarsh::Mox {

CMediaSample::CMediaSample(uint32_t type) noexcept : CObject(type) {}

CMediaSampleDataReference* CMediaSample::GetDataReference() const {
  CMediaSampleDataReference* ref = data_.get();
  if (ref) ref->Acquire();
  return ref;
}

void CMediaSample::SetDataReference(CMediaSampleDataReference* ref) {
  if (ref)
    data_.SafeAcquire(ref);
  else
    data_.SafeRelease();
}

bool CMediaSample::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
