#include "mox/sample/CAudioSample.h"

namespace Quillmarsh::Mox {

CAudioSample::CAudioSample() noexcept : CMediaSample(kType) {}

bool CAudioSample::IsType(uint32_t type) const noexcept { return type == kType || CMediaSample::IsType(type); }

}  // namespace Quillmarsh::Mox
