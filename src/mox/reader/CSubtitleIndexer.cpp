#include "mox/reader/CSubtitleIndexer.h"

namespace Quillmarsh::Mox {

CSubtitleProperties* CSubtitleIndexer::GetProperties() const noexcept {
  auto* copy = new CSubtitleProperties(static_cast<const CSubtitleProperties*>(properties_.get()));
  Refresh(copy);
  return copy;
}

}  // namespace Quillmarsh::Mox
