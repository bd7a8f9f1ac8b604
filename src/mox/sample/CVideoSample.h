#pragma once

#include "mox/sample/CMediaSample.h"

namespace Quillmarsh::Mox {

// A video frame; the frame number names the frame in file order (-1 for blank frames).
class CVideoSample : public CMediaSample {
 public:
  static constexpr uint32_t kType = FourCC("vsmp");

  CVideoSample() noexcept;
  void SetFrameNumber(int32_t number) { frame_ = number; }
  int32_t GetFrameNumber() const { return frame_; }
  bool IsType(uint32_t type) const noexcept override;

 private:
  int32_t frame_ = -1;
};

}  // namespace Quillmarsh::Mox
