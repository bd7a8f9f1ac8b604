#include "mox/sample/CSubtitleSample.h"

namespace Quillmarsh::Mox {

CSubtitleSample::CSubtitleSample() noexcept : CMediaSample(kType) {}

bool CSubtitleSample::IsType(uint32_t type) const noexcept { return type == kType || CMediaSample::IsType(type); }

}  // namespace Quillmarsh::Mox
