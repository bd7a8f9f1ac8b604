#include "mox/sample/CLockedDataReference.h"

namespace Quillmarsh::Mox {

CLockedDataReference::CLockedDataReference(CMediaSampleDataReference* ref) {
  if (!ref) return;
  ref_.SafeAcquire(ref);
  locked_ = ref->Lock(data_, length_, stride_) == kOK;
  if (!locked_) {
    data_ = nullptr;
    length_ = 0;
    stride_ = 0;
  }
}

CLockedDataReference::~CLockedDataReference() {
  if (locked_) ref_->Unlock();
}

}  // namespace Quillmarsh::Mox
