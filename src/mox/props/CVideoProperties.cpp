#include "mox/props/CVideoProperties.h"

namespace Quillmarsh::Mox {

CVideoProperties::CVideoProperties(const CVideoProperties* other) noexcept : CMediaProperties(kType, other) {
  if (other) v_ = other->v_;
}

}  // namespace Quillmarsh::Mox
