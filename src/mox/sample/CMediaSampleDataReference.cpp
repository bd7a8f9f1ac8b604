#include "mox/sample/CMediaSampleDataReference.h"

namespace Quillmarsh::Mox {

CMediaSampleDataReference::CMediaSampleDataReference(uint32_t type) noexcept : CObject(type) {}

Status CMediaSampleDataReference::Lock(uint8_t*& data, size_t& length, int32_t& stride) {
  data = nullptr;
  length = 0;
  stride = 0;
  return kErrUnsupported;
}

Status CMediaSampleDataReference::Unlock() { return kOK; }

bool CMediaSampleDataReference::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
