#pragma once

#include "mox/reader/CMediaReader.h"
#include "mox/props/CVideoProperties.h"
#include "mox/sample/CVideoSample.h"

namespace Quillmarsh::Mox {

// Base of the video readers (decoded, compressed, composed): what the transcoder takes as a source.
class CAssetVideoReader : public CMediaReader {
 public:
  static constexpr uint32_t kType = FourCC("avrd");

  // 0 and a sample (+1); kEndOfData at the end; kNotYetAvailable while the index has not reached it.
  Status ReadSample(CVideoSample*& out);
  virtual CVideoProperties* GetProperties() const;  // +1, or null
  // +1 forward, -1 backward.
  virtual Status SetDirection(int32_t direction);
  bool IsType(uint32_t type) const noexcept override;

 protected:
  explicit CAssetVideoReader(uint32_t type) noexcept;
  // Called by ReadSample once begun, with out null.
  virtual Status OnReadSample(CVideoSample*& out);
};

}  // namespace Quillmarsh::Mox
