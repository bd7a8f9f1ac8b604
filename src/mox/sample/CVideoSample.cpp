#include "mox/sample/CVideoSample.h"

namespace Quillmarsh::Mox {

CVideoSample::CVideoSample() noexcept : CMediaSample(kType) {}

bool CVideoSample::IsType(uint32_t type) const noexcept { return type == kType || CMediaSample::IsType(type); }

}  // namespace Quillmarsh::Mox
