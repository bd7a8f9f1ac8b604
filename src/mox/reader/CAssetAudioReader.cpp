/*
 * Supplies the defaults of the audio readers and the one public read call, which refuses to reach
 * a subclass's OnReadSample until the reader has begun.
 */
#include "mox/reader/CAssetAudioReader.h"

namespace Quillmarsh::Mox {

CAssetAudioReader::CAssetAudioReader(uint32_t type) noexcept : CMediaReader(type) {}
Status CAssetAudioReader::ReadSample(CAudioSample*& out) {
  // Cleared before the check, so a call on a reader that has not begun also leaves null.
  out = nullptr;
  return IsBegun() ? OnReadSample(out) : kErrNotInitialized;
}
Status CAssetAudioReader::OnReadSample(CAudioSample*&) { return kErrUnsupported; }
CAudioProperties* CAssetAudioReader::GetProperties() const { return nullptr; }
int64_t CAssetAudioReader::GetIndexedSampleCount() const { return 0; }
bool CAssetAudioReader::IsType(uint32_t type) const noexcept { return type == kType || CMediaReader::IsType(type); }

}  // namespace Quillmarsh::Mox
