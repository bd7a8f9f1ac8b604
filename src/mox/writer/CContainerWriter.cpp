/*
 * Stores the movie's settings in a property set, refusing a null or empty key on writing.
 */
#include "mox/writer/CContainerWriter.h"

#include <cstring>

namespace Quillmarsh::Mox {

CContainerWriter::CContainerWriter() noexcept : CObject(kType) {}

Status CContainerWriter::SetProperty(const char* key, size_t n, const void* bytes) noexcept {
  if (!key || !*key) return kErrInvalidArg;
  return set_.SetProperty(key, n, bytes);
}

int32_t CContainerWriter::GetInt(const char* key, int32_t fallback) const noexcept {
  int32_t v = 0;
  // A stored value that GetProperty cannot deliver as 4 bytes also gives the fallback.
  return set_.GetProperty(key, sizeof v, &v) == kOK ? v : fallback;
}

}  // namespace Quillmarsh::Mox
