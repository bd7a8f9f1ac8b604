/*
 * Checks the mixer's channel matrix, phase shifts and error codes on small hand-made float
 * buffers, without any media file. Each mixing test goes through the same order of calls:
 * construct with the output properties, add a source, map its channels, Begin, SetSample, then
 * Mix. The helpers build the 48 kHz properties, wrap interleaved floats as a sample and copy the
 * mixed floats back out for comparison.
 */
#include "mox/audio/CAssetAudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mox/sample/CBufferDataReference.h"
#include "mox/sample/CLockedDataReference.h"

using namespace Quillmarsh::Mox;

namespace {

RObject<CAudioProperties> Props(int channels) {
  RObject<CAudioProperties> p(new CAudioProperties());
  p->SetFormat(FourCC("fl32"));
  p->SetSampleRate(48000);
  p->SetChannels(channels);
  return p;
}

// The packet count is in audio frames, not floats: 6 floats over 3 channels give 2. The vector's
// length should be a multiple of the channel count, since the division drops a remainder.
RObject<CAudioSample> Sample(const std::vector<float>& interleaved, int channels, int64_t time) {
  RObject<CBufferDataReference> buf(CBufferDataReference::Allocate(interleaved.size() * sizeof(float)));
  std::memcpy(buf->Data(), interleaved.data(), interleaved.size() * sizeof(float));
  RObject<CAudioSample> s(new CAudioSample());
  s->SetTime(time);
  s->SetPackets(int32_t(interleaved.size() / size_t(channels)));
  s->SetDataReference(buf.get());
  return s;
}

// The floats are copied out while the lock is still in scope, so the result does not depend on the
// sample's buffer.
std::vector<float> Floats(CAudioSample* s) {
  RObject<CMediaSampleDataReference> data(s->GetDataReference());
  CLockedDataReference lock(data.get());
  const float* f = reinterpret_cast<const float*>(lock.GetData());
  return std::vector<float>(f, f + lock.GetLength() / sizeof(float));
}

TEST(CAssetAudioMixer, GainsRouteAndSumChannels) {
  RObject<CAudioProperties> out = Props(2), in = Props(3);
  RObject<CAssetAudioMixer> mixer(new CAssetAudioMixer(out.get()));
  ASSERT_EQ(mixer->AddSource(in.get()), kOK);
  // The arguments are source, input channel, output channel, gain and phase in degrees. Input 2
  // goes to both outputs at half gain.
  ASSERT_EQ(mixer->SetMapping(0, 0, 1, 1.0f, 0.0f), kOK);
  ASSERT_EQ(mixer->SetMapping(0, 1, 0, 1.0f, 0.0f), kOK);
  ASSERT_EQ(mixer->SetMapping(0, 2, 0, 0.5f, 0.0f), kOK);
  ASSERT_EQ(mixer->SetMapping(0, 2, 1, 0.5f, 0.0f), kOK);
  // Channels count from 0, so input 3 of three and output 2 of two are just out of range.
  EXPECT_EQ(mixer->SetMapping(0, 3, 0, 1.0f, 0.0f), kErrInvalidArg);
  EXPECT_EQ(mixer->SetMapping(0, 0, 2, 1.0f, 0.0f), kErrInvalidArg);
  ASSERT_EQ(mixer->Begin(), kOK);
  RObject<CAudioSample> s = Sample({0.1f, 0.2f, 0.4f, -0.1f, -0.2f, -0.4f}, 3, 960);
  ASSERT_EQ(mixer->SetSample(0, s.get()), kOK);
  RObject<CAudioSample> mixed;
  ASSERT_EQ(mixer->Mix(*&mixed), kOK);
  EXPECT_EQ(mixed->GetPackets(), 2);
  EXPECT_EQ(mixed->GetTime(), 960);
  std::vector<float> v = Floats(mixed.get());
  ASSERT_EQ(v.size(), 4u);
  // Frame 0 is 0.1, 0.2, 0.4: output 0 gets 0.2 + 0.5 * 0.4 = 0.4, and output 1 gets 0.1 + 0.5 *
  // 0.4 = 0.3.
  EXPECT_NEAR(v[0], 0.2f + 0.2f, 1e-6);
  EXPECT_NEAR(v[1], 0.1f + 0.2f, 1e-6);
  EXPECT_NEAR(v[2], -0.4f, 1e-6);
  EXPECT_NEAR(v[3], -0.3f, 1e-6);
}

// A tone sent at 0 and +90 degrees gives two outputs of equal level in quadrature; -90 inverts +90.
TEST(CAssetAudioMixer, PlusAndMinusNinetyDegreesAreInQuadrature) {
  RObject<CAudioProperties> out = Props(3), in = Props(1);
  RObject<CAssetAudioMixer> mixer(new CAssetAudioMixer(out.get()));
  ASSERT_EQ(mixer->AddSource(in.get()), kOK);
  ASSERT_EQ(mixer->SetMapping(0, 0, 0, 1.0f, 0.0f), kOK);
  ASSERT_EQ(mixer->SetMapping(0, 0, 1, 1.0f, 90.0f), kOK);
  ASSERT_EQ(mixer->SetMapping(0, 0, 2, 1.0f, -90.0f), kOK);
  ASSERT_EQ(mixer->Begin(), kOK);
  std::vector<float> tone(8192);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * float(std::sin(2 * M_PI * 1000.0 * double(i) / 48000.0));
  RObject<CAudioSample> s = Sample(tone, 1, 0);
  ASSERT_EQ(mixer->SetSample(0, s.get()), kOK);
  RObject<CAudioSample> mixed;
  ASSERT_EQ(mixer->Mix(*&mixed), kOK);
  std::vector<float> v = Floats(mixed.get());
  double e0 = 0, e1 = 0, cross = 0, sumInv = 0;
  // Only the second half is measured, which keeps the start of the stream, where a phase shift has
  // no earlier input to work from, out of the sums.
  for (size_t f = 4096; f < 8192; ++f) {
    e0 += double(v[3 * f]) * v[3 * f];
    e1 += double(v[3 * f + 1]) * v[3 * f + 1];
    cross += double(v[3 * f]) * v[3 * f + 1];
    sumInv += std::fabs(double(v[3 * f + 1]) + v[3 * f + 2]);
  }
  EXPECT_NEAR(e1 / e0, 1.0, 0.05);
  // Normalised by both energies, the cross product is the cosine of the phase angle, near 0 at 90
  // degrees.
  EXPECT_LT(std::fabs(cross) / std::sqrt(e0 * e1), 0.05);
  // This is a sum over 4096 frames, not a mean, so the two outputs must cancel to about 2.4e-7 per
  // frame.
  EXPECT_LT(sumInv, 1e-3);
}

// Null output properties surface as an error from the later calls, not from the constructor.
TEST(CAssetAudioMixer, RefusesUseBeforeBeginAndWithoutProperties) {
  RObject<CAssetAudioMixer> broken(new CAssetAudioMixer(nullptr));
  RObject<CAudioProperties> in = Props(2);
  EXPECT_EQ(broken->AddSource(in.get()), kErrNotInitialized);
  EXPECT_EQ(broken->Begin(), kErrNotInitialized);
  RObject<CAudioProperties> out = Props(2);
  RObject<CAssetAudioMixer> mixer(new CAssetAudioMixer(out.get()));
  RObject<CAudioSample> mixed;
  EXPECT_EQ(mixer->Mix(*&mixed), kErrNotInitialized);
  EXPECT_EQ(mixer->AddSource(nullptr), kErrInvalidArg);
}

}  // namespace
