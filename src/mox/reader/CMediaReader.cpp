#include "mox/reader/CMediaReader.h"

namespace Quillmarsh::Mox {

CMediaReader::CMediaReader(uint32_t type) noexcept : CObject(type) {}

Status CMediaReader::Begin() {
  const Status st = OnBegin();
  begun_ = st == kOK;
  return st;
}

Status CMediaReader::End() {
  begun_ = false;
  return OnEnd();
}

Status CMediaReader::Seek(int64_t time, bool exact) {
  if (!begun_) return kErrNotInitialized;
  return OnSeek(time < 0 ? 0 : time, exact);
}

Status CMediaReader::OnBegin() { return kErrUnsupported; }
Status CMediaReader::OnEnd() { return kOK; }
Status CMediaReader::OnSeek(int64_t, bool) { return kErrUnsupported; }

int64_t CMediaReader::GetNextPosition() const { return 0; }
int64_t CMediaReader::GetEndTime() const { return 0; }
int64_t CMediaReader::GetIndexedLength() const { return 0; }
bool CMediaReader::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
