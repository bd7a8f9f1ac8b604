/*
 * Holds a video track's own properties, built from the caller's, next to the muxer and slot that
 * Attach sets.
 */
#include "mox/writer/CAssetVideoWriter.h"

#include "mox/internal/MovieMuxer.h"

namespace Quillmarsh::Mox {

CAssetVideoWriter::CAssetVideoWriter(CVideoProperties* input) noexcept : CAssetVideoWriter(kType, input) {}

CAssetVideoWriter::CAssetVideoWriter(uint32_t type, CVideoProperties* input) noexcept : CObject(type) {
  // A null input leaves props_ empty, so the track has no properties.
  if (input) props_.Adopt(new CVideoProperties(input));
}

CAssetVideoWriter::~CAssetVideoWriter() = default;

CVideoProperties* CAssetVideoWriter::GetProperties() const { return AddRef(props_.get()); }

bool CAssetVideoWriter::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
