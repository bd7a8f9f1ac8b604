// The player's down-mix: when a mixer is needed, the table of mappings from channel labels, and a
// tone in one source channel at a time through the mixer the player builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mox/audio/CAssetAudioComposition.h"
#include "mox/audio/CAssetAudioMixer.h"
#include "mox/sample/CBufferDataReference.h"
#include "mox/sample/CLockedDataReference.h"
#include "playback/PlayerControllerXp.h"

using namespace Quillmarsh::Mox;
using Mapping = PlayerControllerXp::AudioMixerMapping;

namespace {

// The labels the rows are written in. The rows also use 0, for a channel that carries no label.
constexpr int32_t L = 1, R = 2, C = 3, LFE = 4, LB = 5, RB = 6, LC = 7, LS = 10, RS = 11;
// About 0.708 as a linear gain. It comes from the library's own conversion instead of a typed
// constant because the table rows compare whole mappings with EXPECT_EQ.
const float kMinus3 = CAssetAudioComposition::DecibelToLinear(-3.0);
// The gains of a surround channel on its own side (about 0.872) and, in kMinor, on the other side
// (about 0.490). Their squares, 0.76 and 0.24, add up to 1, so the channel keeps its power when it
// is spread over both outputs.
const float kMajor = float(std::sqrt(0.76));
const float kMinor = float(std::sqrt(0.24));

// Describes interleaved 32-bit float at 48 kHz with one channel per label. A packet is one frame,
// so both byte counts are four per channel: six labels give 24 bytes.
RObject<CAudioProperties> Labelled(const std::vector<int32_t>& labels) {
  RObject<CAudioProperties> p(new CAudioProperties());
  p->SetFormat(FourCC("fl32"));
  p->SetSampleRate(48000);
  p->SetChannels(int32_t(labels.size()));
  p->SetBitsPerSample(32);
  p->SetBytesPerFrame(int32_t(labels.size()) * 4);
  p->SetBytesPerPacket(int32_t(labels.size()) * 4);
  for (size_t c = 0; c < labels.size(); ++c) p->SetChannelLabel(int32_t(c), labels[c]);
  return p;
}

struct TableRow {
  const char* name;
  std::vector<int32_t> input;
  std::vector<int32_t> output;
  // Compared as a vector, so the order counts as well: by source channel first, then by output.
  std::vector<Mapping> expected;
};

class MixerTable : public ::testing::TestWithParam<TableRow> {};

TEST_P(MixerTable, MapsEachLabelByTheFirstRuleThatApplies) {
  const TableRow& row = GetParam();
  EXPECT_EQ(PlayerControllerXp::AudioMixerMappings(row.input, row.output), row.expected);
}

// With both Left and Right present the LFE gets no mapping at all, which is why source 3 is absent
// from the 5.1 row. Backs stand in for the surrounds there and are spread at -90 and +90 degrees;
// once sides are present, the sides take that rule and the backs go straight to their own output
// at gain 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, MixerTable,
    ::testing::Values(TableRow{"FivePointOneOnStereo",
                               {L, R, C, LFE, LB, RB},
                               {L, R},
                               {{0, 0, 1.0f, 0.0f},
                                {1, 1, 1.0f, 0.0f},
                                {2, 0, kMinus3, 0.0f},
                                {2, 1, kMinus3, 0.0f},
                                {4, 0, kMajor, -90.0f},
                                {4, 1, kMinor, 90.0f},
                                {5, 0, kMinor, -90.0f},
                                {5, 1, kMajor, 90.0f}}},
                      TableRow{"BacksGoStraightWhenSidesArePresent",
                               {LB, RB, LS, RS},
                               {L, R},
                               {{0, 0, 1.0f, 0.0f},
                                {1, 1, 1.0f, 0.0f},
                                {2, 0, kMajor, -90.0f},
                                {2, 1, kMinor, 90.0f},
                                {3, 0, kMinor, -90.0f},
                                {3, 1, kMajor, 90.0f}}},
                      TableRow{"UnlabelledStereoIsLeftRight", {0, 0}, {L, R}, {{0, 0, 1.0f, 0.0f}, {1, 1, 1.0f, 0.0f}}},
                      TableRow{"UnlabelledSixAreCentres",
                               {0, 0, 0, 0, 0, 0},
                               {L, R},
                               {{0, 0, kMinus3, 0.0f},
                                {0, 1, kMinus3, 0.0f},
                                {1, 0, kMinus3, 0.0f},
                                {1, 1, kMinus3, 0.0f},
                                {2, 0, kMinus3, 0.0f},
                                {2, 1, kMinus3, 0.0f},
                                {3, 0, kMinus3, 0.0f},
                                {3, 1, kMinus3, 0.0f},
                                {4, 0, kMinus3, 0.0f},
                                {4, 1, kMinus3, 0.0f},
                                {5, 0, kMinus3, 0.0f},
                                {5, 1, kMinus3, 0.0f}}},
                      // A carried label goes to its own channel; an unlabelled one among labelled ones nowhere.
                      TableRow{"CarriedLabelsAndUnlabelledChannels",
                               {C, 0, LC},
                               {L, R, C},
                               {{0, 2, 1.0f, 0.0f}, {2, 0, kMinus3, 0.0f}, {2, 1, kMinus3, 0.0f}}},
                      // Without a Right, everything not carried goes to Left at -3 dB, the LFE too.
                      TableRow{"OutputWithoutRight", {R, LFE}, {L, C}, {{0, 0, kMinus3, 0.0f}, {1, 0, kMinus3, 0.0f}}}),
    [](const ::testing::TestParamInfo<TableRow>& info) { return std::string(info.param.name); });

struct NeedRow {
  const char* name;
  std::vector<int32_t> input;
  std::vector<int32_t> output;
  bool needed;
};

class MixerNeeded : public ::testing::TestWithParam<NeedRow> {};

// A different channel count is enough to need a mixer; with equal counts the labels decide. The
// comparison is not symmetric: an unlabelled input for a labelled output needs a mixer, while a
// labelled input for an unlabelled output does not.
TEST_P(MixerNeeded, ComparesCountsThenLabels) {
  const NeedRow& row = GetParam();
  EXPECT_EQ(PlayerControllerXp::NeedsAudioMixer(Labelled(row.input).get(), Labelled(row.output).get()), row.needed);
}

INSTANTIATE_TEST_SUITE_P(Rows, MixerNeeded,
                         ::testing::Values(NeedRow{"IdenticalStereo", {L, R}, {L, R}, false},
                                           NeedRow{"OtherCount", {L, R, C, LFE, LS, RS}, {L, R}, true},
                                           NeedRow{"SwappedLabels", {R, L}, {L, R}, true},
                                           NeedRow{"UnlabelledInput", {0, 0}, {L, R}, true},
                                           NeedRow{"UnlabelledOutput", {L, R}, {0, 0}, false}),
                         [](const ::testing::TestParamInfo<NeedRow>& info) { return std::string(info.param.name); });

struct ScaleRow {
  const char* name;
  std::vector<Mapping> mappings;
  std::vector<Mapping> expected;
};

class MixerScale : public ::testing::TestWithParam<ScaleRow> {};

// The gains are added up per output by absolute value, and only a sum above 1 divides that
// output's gains. In the second row, output 0 sums to 1 + 1 + 2 = 4, so its gains become 0.25,
// -0.25 and 0.5, while output 1 sums to exactly 1 and stays. These quotients are exact in binary,
// so EXPECT_EQ can compare them.
TEST_P(MixerScale, RowsAddingUpAboveOneAreScaledToOne) {
  EXPECT_EQ(PlayerControllerXp::ScaledToFullScale(GetParam().mappings), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MixerScale,
    ::testing::Values(ScaleRow{"AtMostOneStays",
                               {{0, 0, 0.5f, 0.0f}, {1, 0, 0.5f, 0.0f}, {1, 1, 1.0f, 0.0f}},
                               {{0, 0, 0.5f, 0.0f}, {1, 0, 0.5f, 0.0f}, {1, 1, 1.0f, 0.0f}}},
                      // Each output on its own; phases and the order stay, a negative gain counts by its size.
                      ScaleRow{"EachRowOnItsOwn",
                               {{0, 0, 1.0f, 0.0f}, {1, 1, 1.0f, 0.0f}, {2, 0, -1.0f, 180.0f}, {3, 0, 2.0f, 90.0f}},
                               {{0, 0, 0.25f, 0.0f}, {1, 1, 1.0f, 0.0f}, {2, 0, -0.25f, 180.0f}, {3, 0, 0.5f, 90.0f}}}),
    [](const ::testing::TestParamInfo<ScaleRow>& info) { return std::string(info.param.name); });

// ---- A tone through the player's mixer ----

constexpr int kFrames = 8192;

// What one mixed tone measured. MixTone returns it with all values zero when the mixer or its
// output is not there.
struct Levels {
  double left;
  double right;
  double correlation;  // of left and right; 0 when either is silent
  double peak;         // of both outputs
};

// A 1 kHz tone of amplitude 0.5 in some channels of a source with these labels, mixed to stereo; RMS
// levels and the peak over the second half (past any filter's settling).
Levels MixTone(const std::vector<int32_t>& input, const std::vector<int>& channels) {
  RObject<CAudioProperties> in = Labelled(input);
  RObject<CAudioProperties> out = Labelled({L, R});
  MoxPtr<CAssetAudioMixer> mixer = PlayerControllerXp::CreateAudioMixer(in.get(), out.get());
  EXPECT_TRUE(mixer);
  // The ASSERT macros of gtest need a function that returns void, so a failure is recorded with
  // EXPECT and the function leaves by hand before it would use a null mixer.
  if (!mixer || mixer->Begin() != kOK) return {};
  // Interleaved and zeroed, so channels that are not asked for stay silent and whatever reaches
  // the outputs comes from the chosen ones.
  std::vector<float> data(size_t(kFrames) * input.size(), 0.0f);
  for (int i = 0; i < kFrames; ++i)
    for (int channel : channels)
      data[size_t(i) * input.size() + size_t(channel)] = 0.5f * float(std::sin(2 * M_PI * 1000.0 * i / 48000.0));
  RObject<CBufferDataReference> buffer(CBufferDataReference::Allocate(data.size() * sizeof(float)));
  std::memcpy(buffer->Data(), data.data(), data.size() * sizeof(float));
  RObject<CAudioSample> sample(new CAudioSample());
  // The packet count is the frame count, since Labelled describes one frame per packet.
  sample->SetPackets(kFrames);
  sample->SetDataReference(buffer.get());
  EXPECT_EQ(mixer->SetSample(0, sample.get()), kOK);
  RObject<CAudioSample> mixed;
  EXPECT_EQ(mixer->Mix(*&mixed), kOK);
  if (!mixed) return {};
  RObject<CMediaSampleDataReference> reference(mixed->GetDataReference());
  CLockedDataReference lock(reference.get());
  const float* f = reinterpret_cast<const float*>(lock.GetData());
  // Two floats for each of the 8192 frames make 65536 bytes; the loop below reads up to that end.
  EXPECT_GE(lock.GetLength(), size_t(kFrames) * 2 * sizeof(float));
  // Sums of the squares of left and right, and of their product, from which the levels and the
  // correlation follow.
  double ll = 0, rr = 0, lr = 0, peak = 0;
  for (int i = kFrames / 2; i < kFrames; ++i) {
    ll += double(f[2 * i]) * f[2 * i];
    rr += double(f[2 * i + 1]) * f[2 * i + 1];
    lr += double(f[2 * i]) * f[2 * i + 1];
    peak = std::max({peak, std::fabs(double(f[2 * i])), std::fabs(double(f[2 * i + 1]))});
  }
  const double n = kFrames / 2;
  // Dividing by the root of both energies makes the correlation independent of level: 1 for equal
  // polarity, -1 for opposite. The check for energy avoids 0 / 0 when an output is silent, as with
  // the LFE.
  return {std::sqrt(ll / n), std::sqrt(rr / n), ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 0.0, peak};
}

TEST(PlayerAudioMixer, ToneInEachChannelReachesStereoAsTheTableSaysScaledToFullScale) {
  const std::vector<int32_t> input = {L, R, C, LFE, LB, RB, LS, RS};
  // Either output takes its front, the centre, its back and both sides: their gains scale to one.
  const double row = 1.0 + double(kMinus3) + 1.0 + double(kMajor) + double(kMinor);
  // The RMS of a sine is its amplitude over the square root of two. The row adds up to about 4.07,
  // so a channel of gain 1 arrives at 0.354 / 4.07, about 0.087, and the centre at about 0.062.
  const double rms = 0.5 / std::sqrt(2.0) / row;
  struct Case {
    const char* name;
    int channel;
    double left;
    double right;
    double correlation;
  };
  // The channel is the position in `input`. With sides present, the left back is expected in the
  // left output alone, while each side appears in both outputs with opposite polarity.
  const Case cases[] = {
      {"Centre", 2, rms * kMinus3, rms * kMinus3, 1.0},
      {"LFE", 3, 0.0, 0.0, 0.0},
      {"LeftBackWithLeftSide", 4, rms, 0.0, 0.0},
      {"LeftSide", 6, rms * std::sqrt(0.76), rms * std::sqrt(0.24), -1.0},
      {"RightSide", 7, rms * std::sqrt(0.24), rms * std::sqrt(0.76), -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own mixer, so no filter state carries over from the tone before.
    const Levels levels = MixTone(input, {c.channel});
    EXPECT_NEAR(levels.left, c.left, 0.002);
    EXPECT_NEAR(levels.right, c.right, 0.002);
    // -90 and +90 degrees put the two outputs in opposite polarity.
    EXPECT_NEAR(levels.correlation, c.correlation, 0.02);
  }
}

// A -6 dBFS tone in all six channels of 5.1: the fold-down peaks below full scale. The fronts and the
// centre add in phase, the sides in quadrature with them.
TEST(PlayerAudioMixer, AToneInAllSixChannelsFoldsDownBelowFullScale) {
  const Levels levels = MixTone({L, R, C, LFE, LS, RS}, {0, 1, 2, 3, 4, 5});
  // Per output, about 1.708 in phase and 1.362 in quadrature. Both sides reach one output at the
  // same angle, so their gains add directly; the LFE adds nothing.
  const double inPhase = 1.0 + double(kMinus3);
  const double quadrature = double(kMajor) + double(kMinor);
  // The two parts add as a right triangle, while the scaling divides by their plain sum: 0.5 *
  // 2.184 / 3.070 is about 0.356, less than the 0.5 of the source.
  const double amplitude = 0.5 * std::hypot(inPhase, quadrature) / (inPhase + quadrature);
  EXPECT_LT(levels.peak, 1.0);
  EXPECT_NEAR(levels.peak, amplitude, 0.01);
  EXPECT_NEAR(levels.left, amplitude / std::sqrt(2.0), 0.005);
  EXPECT_NEAR(levels.right, amplitude / std::sqrt(2.0), 0.005);
}

}  // namespace
