/*
 * Holds an audio track's properties, built from the caller's at construction, for the transcoder
 * to read during setup.
 */
#include "mox/writer/CAssetAudioWriter.h"

#include "mox/internal/MovieMuxer.h"

namespace Quillmarsh::Mox {

// A null input leaves props_ empty.
CAssetAudioWriter::CAssetAudioWriter(CAudioProperties* input) noexcept : CObject(kType) {
  if (input) props_.Adopt(new CAudioProperties(input));
}

CAssetAudioWriter::~CAssetAudioWriter() = default;

// The transcoder balances this added reference by holding the result in an RObject.
CAudioProperties* CAssetAudioWriter::GetProperties() const { return AddRef(props_.get()); }

bool CAssetAudioWriter::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
