#pragma once

#include <memory>

#include "mox/sample/CAudioSample.h"
#include "mox/props/CAudioProperties.h"

namespace Quillmarsh::Mox {

// Mixes the samples of its sources into the output layout through a gain matrix with phases of 0,
// +90 and -90 degrees (matrix-encoded surrounds); mappings onto one output add up. One mixed sample per
// source sample, same frame count. Used by one thread (the audio thread) after Begin.
class CAssetAudioMixer : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("amix");

  // The output format ('fl32' or 'twos'), rate and channels come from the properties.
  explicit CAssetAudioMixer(CAudioProperties* output);

  Status AddSource(CAudioProperties* input);
  Status SetMapping(int32_t source, int32_t inChannel, int32_t outChannel, float gain, float phaseDegrees);
  Status Begin();
  Status End();
  CAudioProperties* GetProperties() const;  // +1
  Status SetSample(int32_t source, CAudioSample* sample);
  Status Mix(CAudioSample*& out);
  bool IsType(uint32_t type) const noexcept override;

  struct Impl;

 private:
  ~CAssetAudioMixer() override;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmarsh::Mox
