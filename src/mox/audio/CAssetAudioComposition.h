#pragma once

#include <memory>

#include "mox/reader/CAssetAudioReader.h"

namespace Quillmarsh::Mox {

// An audio reader that maps channels of several input readers onto its output channels with a gain
// and a phase per mapping; mappings onto one output add up. Phases are taken to the nearest quarter
// turn: 0 and 180 degrees keep or negate the signal, +90 and -90 shift it through the same quadrature
// filters as the output mixer (matrix-encoded surrounds); while any mapping has a quarter turn, every
// input goes through its filters. The inputs run in
// lockstep at the output rate; an input that has ended contributes silence.
// Threads: one thread reads (Begin, Seek, ReadSample, End); SetMapping, GetMapping and SetMasterGain
// may be called from any other thread at the same time and take effect at the next block.
class CAssetAudioComposition : public CAssetAudioReader {
 public:
  static constexpr uint32_t kType = FourCC("aacm");
  static constexpr int32_t kBlockFrames = 1024;  // output audio frames per sample

  // Format, rate, channel count and duration (audio frames) of the output come from the properties.
  explicit CAssetAudioComposition(CAudioProperties* output);

  Status SetOutputChannelCount(int32_t channels);
  // Inputs are numbered from 0 in call order; the composition keeps its own reference.
  Status AddAudioReader(CAssetAudioReader* reader);
  void SetMasterGain(float gain);
  static float DecibelToLinear(double dB);
  // Zero-based channels. Calling again for an existing (input, inChannel, outChannel) replaces its gain
  // and phase; new mappings keep creation order.
  Status SetMapping(int32_t input, int32_t inChannel, int32_t outChannel, float gain, float phase);
  int32_t GetMappingCount(int32_t input) const;
  Status GetMapping(int32_t input, int32_t index, int32_t& inChannel, int32_t& outChannel, float& gain,
                    float& phase) const;

  int64_t GetNextPosition() const override;
  int64_t GetEndTime() const override;
  int64_t GetIndexedLength() const override;
  CAudioProperties* GetProperties() const override;
  int64_t GetIndexedSampleCount() const override;
  bool IsType(uint32_t type) const noexcept override;

  struct Impl;

 protected:
  Status OnBegin() override;
  Status OnEnd() override;
  Status OnSeek(int64_t time, bool exact) override;
  Status OnReadSample(CAudioSample*& out) override;

 private:
  ~CAssetAudioComposition() override;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmarsh::Mox
