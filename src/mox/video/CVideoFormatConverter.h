#pragma once

#include <memory>

#include "mox/sample/CVideoSample.h"
#include "mox/video/CVideoFilter.h"

namespace Quillmarsh::Mox {

// Converts decoded pictures to another pixel code, at the same size or scaled in the same pass
// (libswscale). With a graphics context the output goes into a surface the context provides ('gsdr');
// without one it is a memory picture ('pdr '). One thread at a time.
class CVideoFormatConverter : public CVideoFilter {
 public:
  static constexpr uint32_t kType = FourCC("vfcv");

  CVideoFormatConverter() noexcept;
  Status SetInputProperties(const CVideoProperties* props);
  Status SetOutputFormat(uint32_t fourcc);
  // The output's size in pixels; 0 by 0 (the default) keeps the input's. Either alone 0 is refused.
  Status SetOutputSize(int32_t width, int32_t height);
  // Where subsampled input sites its chroma: the first chroma sample's offset from the first luma
  // sample in 1/256 of a luma sample (0 cosited, 128 centred), each -1 for the centred default.
  Status SetChromaSiting(int horizontal, int vertical);
  Status Begin() override;
  Status End() override;
  // flags: none defined, pass 0. The output keeps the input's time, duration and frame number.
  Status Convert(CVideoSample* in, uint32_t flags, CVideoSample*& out);
  bool IsType(uint32_t type) const noexcept override;

  struct Impl;

 private:
  ~CVideoFormatConverter() override;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmarsh::Mox
