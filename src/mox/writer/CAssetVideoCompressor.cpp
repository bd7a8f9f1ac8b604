/*
 * Ties a video track's properties to the code of the encoder that GetEncoder reports for it.
 */
#include "mox/writer/CAssetVideoCompressor.h"

namespace Quillmarsh::Mox {

CAssetVideoCompressor::CAssetVideoCompressor(CVideoProperties* output, unsigned encoder) noexcept
    : CAssetVideoWriter(kType, output), encoder_(encoder) {}

bool CAssetVideoCompressor::IsType(uint32_t type) const noexcept {
  return type == kType || CAssetVideoWriter::IsType(type);
}

}  // namespace Quillmarsh::Mox
