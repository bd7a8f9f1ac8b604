#pragma once

#include "mox/sample/CMediaSampleDataReference.h"

namespace Quillmarsh::Mox {

// Scoped lock over a data reference: the bytes are valid while this object lives. A null or unlockable
// reference gives null data and length 0. One thread.
class CLockedDataReference {
 public:
  explicit CLockedDataReference(CMediaSampleDataReference* ref);
  ~CLockedDataReference();
  CLockedDataReference(const CLockedDataReference&) = delete;
  CLockedDataReference& operator=(const CLockedDataReference&) = delete;

  uint8_t* GetData() const { return data_; }
  size_t GetLength() const { return length_; }
  int32_t GetStride() const { return stride_; }
  bool IsLocked() const { return locked_; }

 private:
  RObject<CMediaSampleDataReference> ref_;
  uint8_t* data_ = nullptr;
  size_t length_ = 0;
  int32_t stride_ = 0;
  bool locked_ = false;
};

}  // namespace Quillmarsh::Mox
