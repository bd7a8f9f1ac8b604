#pragma once
// Description of an audio track or of decoded audio: sample rate, channel count, sample size, frame
// and packet sizes, and a label per channel (the numbers of the channel-label table; 0 = unused or
// unknown). The time scale is the sample rate unless set otherwise.

#include "mox/props/CMediaProperties.h"

namespace Quillmarsh::Mox {

class CAudioProperties : public CMediaProperties {
 public:
  static constexpr uint32_t kType = FourCC("aprp");
  static constexpr int32_t kMaxChannels = 64;

  CAudioProperties() noexcept : CMediaProperties(kType) {}
  explicit CAudioProperties(const CAudioProperties* other) noexcept;

  int32_t GetSampleRate() const noexcept { return a_.sampleRate; }
  int32_t GetChannels() const noexcept { return a_.channels; }
  int32_t GetBitsPerSample() const noexcept { return a_.bitsPerSample; }
  int32_t GetBytesPerFrame() const noexcept { return a_.bytesPerFrame; }
  int32_t GetBytesPerPacket() const noexcept { return a_.bytesPerPacket; }
  // A channel of unknown position reads as label 0 with status 0; a channel outside the count fails.
  Status GetChannelLabel(int32_t channel, int32_t& label) const noexcept;
  Status SetChannelLabel(int32_t channel, int32_t label) noexcept;
  // The sample rate while no other scale was set.
  long long GetTimeScale() const noexcept override { return timeScale_ > 0 ? timeScale_ : a_.sampleRate; }

  void SetSampleRate(int32_t rate) noexcept { a_.sampleRate = rate; }
  // Clamped to 0 .. kMaxChannels.
  void SetChannels(int32_t channels) noexcept;
  void SetBitsPerSample(int32_t bits) noexcept { a_.bitsPerSample = bits; }
  void SetBytesPerFrame(int32_t bytes) noexcept { a_.bytesPerFrame = bytes; }
  void SetBytesPerPacket(int32_t bytes) noexcept { a_.bytesPerPacket = bytes; }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CMediaProperties::IsType(type); }

 protected:
  ~CAudioProperties() override = default;

 private:
  struct Fields {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t bytesPerFrame = 0;
    int32_t bytesPerPacket = 0;
    int32_t labels[kMaxChannels] = {};
  };
  Fields a_;
};

}  // namespace Quillmarsh::Mox
