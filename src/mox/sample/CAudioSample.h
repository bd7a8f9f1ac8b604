#pragma once

#include "mox/sample/CMediaSample.h"

namespace Quillmarsh::Mox {

// Audio: decoded, packets = frame count = audio frames of interleaved samples; compressed (pass-through),
// one packet holding one coded frame whose frame count is the audio frames it decodes to (1536 for AC-3).
class CAudioSample : public CMediaSample {
 public:
  static constexpr uint32_t kType = FourCC("asmp");

  CAudioSample() noexcept;
  int32_t GetPackets() const { return packets_; }
  void SetPackets(int32_t packets) { packets_ = packets; }
  int32_t GetFrameCount() const { return frames_ >= 0 ? frames_ : packets_; }
  void SetFrameCount(int32_t frames) { frames_ = frames; }
  bool IsType(uint32_t type) const noexcept override;

 private:
  int32_t packets_ = 0;
  int32_t frames_ = -1;
};

}  // namespace Quillmarsh::Mox
