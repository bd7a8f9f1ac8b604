#include "mox/reader/CAudioIndexer.h"

namespace Quillmarsh::Mox {

CAudioProperties* CAudioIndexer::GetProperties() const noexcept {
  auto* copy = new CAudioProperties(static_cast<const CAudioProperties*>(properties_.get()));
  Refresh(copy);
  return copy;
}

}  // namespace Quillmarsh::Mox
