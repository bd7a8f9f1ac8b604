#include "mox/reader/CMediaReader.h"

namespace Quillmarsh::Mox {

CMediaReader::CMediaReader(uint32_t type) noexcept : CObject(type) {}
Status CMediaReader::Begin() { return kErrUnsupported; }
Status CMediaReader::End() { return kOK; }
Status CMediaReader::Seek(int64_t, bool) { return kErrUnsupported; }
int64_t CMediaReader::GetNextPosition() const { return 0; }
int64_t CMediaReader::GetEndTime() const { return 0; }
int64_t CMediaReader::GetIndexedLength() const { return 0; }
bool CMediaReader::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
