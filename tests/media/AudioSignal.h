#pragma once
// Reading decoded audio in the media model's tests: interleaved float blocks, their level per
// channel, and a composition's mappings.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "mox/audio/CAssetAudioComposition.h"
#include "mox/base/RObject.h"
#include "mox/sample/CLockedDataReference.h"

namespace tavrel::test {

// The interleaved floats of one read of a reader delivering 'fl32'.
inline std::vector<float> ReadFloatBlock(Quillmarsh::Mox::CAssetAudioReader* reader) {
  using namespace Quillmarsh::Mox;
  RObject<CAudioSample> sample;
  EXPECT_EQ(reader->ReadSample(*&sample), kOK);
  if (!sample) return {};
  RObject<CMediaSampleDataReference> data(sample->GetDataReference());
  CLockedDataReference lock(data.get());
  const float* values = reinterpret_cast<const float*>(lock.GetData());
  return values ? std::vector<float>(values, values + lock.GetLength() / sizeof(float)) : std::vector<float>();
}

inline double Rms(const std::vector<float>& block, int channels, int channel) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = size_t(channel); i < block.size(); i += size_t(channels), ++n) sum += double(block[i]) * block[i];
  return n ? std::sqrt(sum / double(n)) : 0.0;
}

// (input channel, output channel) of each mapping of one input, in creation order.
using Mapping = std::tuple<int32_t, int32_t>;
inline std::vector<Mapping> MappingsOf(const Quillmarsh::Mox::CAssetAudioComposition& composition, int32_t input) {
  std::vector<Mapping> mappings;
  for (int32_t i = 0; i < composition.GetMappingCount(input); ++i) {
    int32_t in = 0, out = 0;
    float gain = 0, phase = 0;
    if (composition.GetMapping(input, i, in, out, gain, phase) >= 0) mappings.emplace_back(in, out);
  }
  return mappings;
}

}  // namespace tavrel::test
