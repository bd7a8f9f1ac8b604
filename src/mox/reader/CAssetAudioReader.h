#pragma once

#include "mox/reader/CMediaReader.h"
#include "mox/props/CAudioProperties.h"
#include "mox/sample/CAudioSample.h"

namespace Quillmarsh::Mox {

// Base of the audio readers (decoded, compressed, compositions). Times are audio frames at the reader's
// sample rate.
class CAssetAudioReader : public CMediaReader {
 public:
  static constexpr uint32_t kType = FourCC("aard");

  // 0 and a sample (+1); kEndOfData at the end; kNotYetAvailable while the index has not reached it.
  Status ReadSample(CAudioSample*& out);
  virtual CAudioProperties* GetProperties() const;  // +1, or null
  // Audio frames known so far; grows while the file is indexed.
  virtual int64_t GetIndexedSampleCount() const;
  bool IsType(uint32_t type) const noexcept override;

 protected:
  explicit CAssetAudioReader(uint32_t type) noexcept;
  // Called by ReadSample once begun, with out null.
  virtual Status OnReadSample(CAudioSample*& out);
};

}  // namespace Quillmarsh::Mox
