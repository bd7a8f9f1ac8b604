/*
 * Tests a mixer that routes input channels to output channels by gain and phase, and the decoder
 * that feeds it. The mixer tests share an order of calls: build a composition, add readers, set
 * mappings, call Begin, then read blocks. A mapping names its input by the order of the
 * AddAudioReader calls. Since the fixture has sound on the left and silence on the right, the
 * level of an output channel shows what was routed there. The decoder tests check sample times,
 * seeks and conversion against a straight read or the known length.
 */
#include "mox/audio/CAssetAudioComposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "MoxTestMedia.h"
#include "mox/reader/CAssetAudioDecompressor.h"

using namespace Quillmarsh::Mox;

namespace {

// The fixture's audio: stereo 48 kHz, a 440 Hz tone in the left channel and silence in the right.
RObject<CAssetAudioReader> ToneReader() {
  // Same sample format and rate as Composition sets up, so mixed samples can be compared with
  // decoded ones number for number.
  return RObject<CAssetAudioReader>(
      CAssetAudioDecompressor::Create(MoxTest::Source("decode-h264.mov", 1), FourCC("fl32"), 48000));
}

RObject<CAssetAudioComposition> Composition(int channels) {
  RObject<CAudioProperties> out(new CAudioProperties());
  out->SetFormat(FourCC("fl32"));
  out->SetSampleRate(48000);
  out->SetChannels(channels);
  return RObject<CAssetAudioComposition>(new CAssetAudioComposition(out.get()));
}

// Interleaved floats of one read.
std::vector<float> ReadBlock(CAssetAudioReader* reader, int32_t& frames) {
  RObject<CAudioSample> s;
  EXPECT_EQ(reader->ReadSample(*&s), kOK);
  // EXPECT_EQ records a failed read but lets the function go on, so a read that left no sample has
  // to be handled here: zero frames and an empty vector.
  frames = s ? s->GetPackets() : 0;
  if (!s) return {};
  RObject<CMediaSampleDataReference> data(s->GetDataReference());
  CLockedDataReference lock(data.get());
  const float* f = reinterpret_cast<const float*>(lock.GetData());
  // GetLength counts bytes: 1024 stereo frames are 8192 bytes, or 2048 floats. The returned vector
  // is built before the locals are destroyed, so the lock is still held during the copy.
  return std::vector<float>(f, f + lock.GetLength() / sizeof(float));
}

// Level of one channel of interleaved samples, found by starting at its index and stepping over
// the others. For {0.5, 0, -0.5, 0} in stereo, channel 0 gives 0.5 and channel 1 gives 0. An empty
// block gives 0 instead of dividing by zero.
double Rms(const std::vector<float>& v, int channels, int channel) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = size_t(channel); i < v.size(); i += size_t(channels), ++n) sum += double(v[i]) * v[i];
  return n ? std::sqrt(sum / double(n)) : 0.0;
}

TEST(CAssetAudioComposition, CrossedMappingsSwapTheChannels) {
  RObject<CAssetAudioComposition> c = Composition(2);
  RObject<CAssetAudioReader> in = ToneReader();
  ASSERT_TRUE(in);
  ASSERT_EQ(c->AddAudioReader(in.get()), kOK);
  // The arguments are input, input channel, output channel, linear gain and phase in degrees. This
  // line sends the silent right channel to output 0, and the next sends the tone to output 1.
  ASSERT_EQ(c->SetMapping(0, 1, 0, 1.0f, 0.0f), kOK);
  ASSERT_EQ(c->SetMapping(0, 0, 1, 1.0f, 0.0f), kOK);
  ASSERT_EQ(c->Begin(), kOK);
  int32_t frames = 0;
  std::vector<float> block = ReadBlock(c.get(), frames);
  ASSERT_EQ(frames, CAssetAudioComposition::kBlockFrames);
  EXPECT_GT(Rms(block, 2, 1), 0.1);
  EXPECT_LT(Rms(block, 2, 0), 0.001);
}

TEST(CAssetAudioComposition, MappingsOntoOneOutputAddUp) {
  RObject<CAssetAudioComposition> c = Composition(1);
  // Reading moves a reader's position, so the two inputs and the reference each need a reader of
  // their own. Two equal inputs at gain 0.5 add up to the reference: 0.5x + 0.5x = x.
  RObject<CAssetAudioReader> a = ToneReader(), b = ToneReader(), reference = ToneReader();
  ASSERT_EQ(c->AddAudioReader(a.get()), kOK);
  ASSERT_EQ(c->AddAudioReader(b.get()), kOK);
  ASSERT_EQ(c->SetMapping(0, 0, 0, 0.5f, 0.0f), kOK);
  ASSERT_EQ(c->SetMapping(1, 0, 0, 0.5f, 0.0f), kOK);
  ASSERT_EQ(c->Begin(), kOK);
  ASSERT_EQ(reference->Begin(), kOK);
  std::vector<float> left;
  // The reference and the mix may come in blocks of different sizes, so the reference is gathered
  // first and the mix is then compared through the running index `at`.
  while (left.size() < 4096) {
    int32_t n = 0;
    std::vector<float> r = ReadBlock(reference.get(), n);
    // The reference is stereo, so a step of 2 picks its left samples; the mix is mono and is
    // indexed by frame.
    for (size_t i = 0; i < r.size(); i += 2) left.push_back(r[i]);
  }
  size_t at = 0;
  while (at < 4096) {
    int32_t frames = 0;
    std::vector<float> mixed = ReadBlock(c.get(), frames);
    // An empty block would leave `at` where it is and the loop would not end.
    ASSERT_GT(frames, 0);
    for (int32_t f = 0; f < frames && at < 4096; ++f, ++at)
      ASSERT_NEAR(mixed[size_t(f)], left[at], 1e-4) << "frame " << at;
  }
}

TEST(CAssetAudioComposition, MutingFromAnotherThreadSilencesTheNextBlock) {
  RObject<CAssetAudioComposition> c = Composition(2);
  RObject<CAssetAudioReader> in = ToneReader();
  ASSERT_EQ(c->AddAudioReader(in.get()), kOK);
  ASSERT_EQ(c->SetMapping(0, 0, 0, 1.0f, 0.0f), kOK);
  ASSERT_EQ(c->SetMapping(0, 1, 1, 1.0f, 0.0f), kOK);
  ASSERT_EQ(c->Begin(), kOK);
  int32_t frames = 0;
  EXPECT_GT(Rms(ReadBlock(c.get(), frames), 2, 0), 0.1);
  // Joining before the next read makes the order certain: the mapping has changed by the time the
  // block is mixed.
  std::thread ui([&] { EXPECT_EQ(c->SetMapping(0, 0, 0, 0.0f, 0.0f), kOK); });
  ui.join();
  // The level is taken over the whole block, so the bound leaves no room for an audible fade at
  // its start.
  EXPECT_LT(Rms(ReadBlock(c.get(), frames), 2, 0), 1e-6);
  std::thread restore([&] { c->SetMapping(0, 0, 0, 1.0f, 0.0f); });
  restore.join();
  EXPECT_GT(Rms(ReadBlock(c.get(), frames), 2, 0), 0.1);
  // A mute that replaced the mapping in place: still one mapping per pair, in creation order.
  EXPECT_EQ(c->GetMappingCount(0), 2);
  int32_t inCh = -1, outCh = -1;
  float gain = 0, phase = 0;
  // Index 1 tells replacing from re-adding: had the changed pair been removed and appended, 0 to 0
  // would now stand here instead of 1 to 1.
  ASSERT_EQ(c->GetMapping(0, 1, inCh, outCh, gain, phase), kOK);
  EXPECT_EQ(inCh, 1);
  EXPECT_EQ(outCh, 1);
}

TEST(CAssetAudioComposition, ConcurrentMappingChangesWhileReadingStayConsistent) {
  RObject<CAssetAudioComposition> c = Composition(2);
  RObject<CAssetAudioReader> in = ToneReader();
  ASSERT_EQ(c->AddAudioReader(in.get()), kOK);
  ASSERT_EQ(c->SetMapping(0, 0, 0, 1.0f, 0.0f), kOK);
  ASSERT_EQ(c->Begin(), kOK);
  std::atomic<bool> stop{false};
  std::thread ui([&] {
    for (int i = 0; !stop; ++i) {
      // The gain flips between 0 and 1 while the master gain drops to 0.5 on every third pass, so
      // the two settings change in differing combinations. The reads check only the status, since
      // the level depends on timing.
      c->SetMapping(0, 0, 0, float(i % 2), 0.0f);
      c->SetMasterGain(i % 3 ? 1.0f : 0.5f);
    }
  });
  for (int i = 0; i < 50; ++i) {
    RObject<CAudioSample> s;
    ASSERT_EQ(c->ReadSample(*&s), kOK);
  }
  // Must come before the join, because the thread loops until it sees the flag.
  stop = true;
  ui.join();
}

TEST(CAssetAudioComposition, AnEmptyCompositionIsValidAndEndsAtOnce) {
  RObject<CAssetAudioComposition> c = Composition(0);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->Begin(), kOK);
  RObject<CAudioSample> s;
  EXPECT_EQ(c->ReadSample(*&s), kEndOfData);
  // Input 0 does not exist here; its count is 0.
  EXPECT_EQ(c->GetMappingCount(0), 0);
}

TEST(CAssetAudioComposition, RefusesMappingsOutsideItsInputsAndOutputs) {
  RObject<CAssetAudioComposition> c = Composition(2);
  RObject<CAssetAudioReader> in = ToneReader();
  ASSERT_EQ(c->AddAudioReader(in.get()), kOK);
  // With one input and two outputs, only input 0 and outputs 0 and 1 exist, so input 1 and output
  // 2 are the first numbers out of range.
  EXPECT_EQ(c->SetMapping(1, 0, 0, 1.0f, 0.0f), kErrInvalidArg);
  EXPECT_EQ(c->SetMapping(0, 0, 2, 1.0f, 0.0f), kErrInvalidArg);
  EXPECT_EQ(c->SetMapping(0, -1, 0, 1.0f, 0.0f), kErrInvalidArg);
  EXPECT_EQ(c->AddAudioReader(nullptr), kErrInvalidArg);
  // Decibels of amplitude: 10^(-3/20) is about 0.708.
  EXPECT_FLOAT_EQ(CAssetAudioComposition::DecibelToLinear(-3.0), 0.70794576f);
}

TEST(CAssetAudioDecompressor, SeeksAreSampleExact) {
  RObject<CAssetAudioReader> r = ToneReader();
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Begin(), kOK);
  std::vector<float> all;
  for (;;) {
    RObject<CAudioSample> s;
    Status st = r->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK);
    // The time of a sample must equal the frames gathered so far, which rules out gaps and
    // overlaps. Two floats make a frame, so after 2048 floats the next time is 1024.
    ASSERT_EQ(s->GetTime(), int64_t(all.size() / 2));
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    CLockedDataReference lock(data.get());
    const float* f = reinterpret_cast<const float*>(lock.GetData());
    all.insert(all.end(), f, f + size_t(s->GetPackets()) * 2);
  }
  EXPECT_EQ(all.size() / 2, 4u * 48000u);
  // The targets jump forward, back almost to the start, forward to an odd frame and back again, so
  // seeks are tried in both directions.
  for (int64_t target : {int64_t(100000), int64_t(7), int64_t(150001), int64_t(48000)}) {
    ASSERT_EQ(r->Seek(target), kOK);
    RObject<CAudioSample> s;
    ASSERT_EQ(r->ReadSample(*&s), kOK);
    EXPECT_EQ(s->GetTime(), target);
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    CLockedDataReference lock(data.get());
    const float* f = reinterpret_cast<const float*>(lock.GetData());
    // Frame n starts at float 2n of the straight read, so target 7 is compared from float 14 on.
    // Only left samples are compared, as the right ones are silent.
    for (int i = 0; i < 16; ++i) ASSERT_EQ(f[2 * i], all[size_t(2 * (target + i))]) << target;
  }
}

TEST(CAssetAudioDecompressor, ConvertsRateAndFormat) {
  RObject<CAssetAudioDecompressor> r(
      CAssetAudioDecompressor::Create(MoxTest::Source("decode-h264.mov", 1), FourCC("twos"), 44100));
  ASSERT_TRUE(r);
  RObject<CAudioProperties> p(r->GetProperties());
  EXPECT_EQ(p->GetSampleRate(), 44100);
  EXPECT_EQ(p->GetChannels(), 2);
  EXPECT_EQ(p->GetFormat(), FourCC("twos"));
  ASSERT_EQ(r->Begin(), kOK);
  int64_t frames = 0;
  for (;;) {
    RObject<CAudioSample> s;
    Status st = r->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK);
    frames += s->GetPackets();
  }
  // Four seconds at 44100 Hz are 176400 frames, with a small margin for the rate conversion.
  // Unconverted audio would give 192000 and fail.
  EXPECT_NEAR(double(frames), 4.0 * 44100, 64);
  // A video format is refused as an output format with a null result.
  EXPECT_EQ(CAssetAudioDecompressor::Create(MoxTest::Source("decode-h264.mov", 1), FourCC("avc1"), 48000), nullptr);
}

// The two outputs of one tone, each mapped from the left channel with its phase, after the filters
// have settled: frames from the third block on.
struct TwoOutputs {
  std::vector<double> first, second;
};

// EXPECT is used throughout because ASSERT returns without a value and so cannot stand in a
// function that returns one.
TwoOutputs TwoPhases(float firstPhase, float secondPhase) {
  TwoOutputs outputs;
  RObject<CAssetAudioComposition> c = Composition(2);
  RObject<CAssetAudioReader> in = ToneReader();
  EXPECT_EQ(c->AddAudioReader(in.get()), kOK);
  EXPECT_EQ(c->SetMapping(0, 0, 0, 1.0f, firstPhase), kOK);
  EXPECT_EQ(c->SetMapping(0, 0, 1, 1.0f, secondPhase), kOK);
  EXPECT_EQ(c->Begin(), kOK);
  for (int block = 0; block < 10; ++block) {
    int32_t frames = 0;
    const std::vector<float> mixed = ReadBlock(c.get(), frames);
    if (frames <= 0) break;
    // The first two blocks are dropped only after being read, since reading is what carries the
    // mix past its start. Up to eight blocks remain.
    if (block < 2) continue;
    for (size_t f = 0; f + 1 < mixed.size(); f += 2) {
      outputs.first.push_back(mixed[f]);
      outputs.second.push_back(mixed[f + 1]);
    }
  }
  return outputs;
}

// A plain sum of squares, not a mean, so two energies compare fairly only for vectors of equal
// length, as TwoPhases fills them.
double Energy(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x * x;
  return sum;
}

// Normalised by both energies, so loudness does not matter: {1, 2} and {2, 4} give 10 / sqrt(5 *
// 20) = 1. Opposite signals give -1 and a quarter turn about 0. Silence would give 0 / 0, so
// callers check the energy first.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double ab = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) ab += a[i] * b[i];
  return ab / std::sqrt(Energy(a) * Energy(b));
}

}  // namespace

namespace {

// A track whose decoded reader could not be made still takes its input number: the mappings of the
// inputs after it reach the channels they name, and its own channels are silent.
TEST(CAssetAudioComposition, AMissingReaderKeepsTheInputNumbersOfTheOthers) {
  RObject<CAssetAudioComposition> c = Composition(2);
  RObject<CAssetAudioReader> tone = ToneReader();
  ASSERT_TRUE(tone);
  // The call reports an error and still uses up number 0, which makes the tone input 1 below.
  EXPECT_EQ(c->AddAudioReader(nullptr), kErrInvalidArg);
  ASSERT_EQ(c->AddAudioReader(tone.get()), kOK);
  EXPECT_EQ(c->SetMapping(0, 0, 0, 1.0f, 0.0f), kOK);  // the missing input: silence
  ASSERT_EQ(c->SetMapping(1, 0, 1, 1.0f, 0.0f), kOK);  // the tone's left channel to output 1
  EXPECT_EQ(c->GetMappingCount(0), 1);
  EXPECT_EQ(c->GetMappingCount(1), 1);
  ASSERT_EQ(c->Begin(), kOK);
  int32_t frames = 0;
  std::vector<float> block = ReadBlock(c.get(), frames);
  ASSERT_EQ(frames, CAssetAudioComposition::kBlockFrames);
  EXPECT_GT(Rms(block, 2, 1), 0.1);
  EXPECT_LT(Rms(block, 2, 0), 0.001);
  // Seeking has to pass over the input without a reader and still succeed; 4800 frames are 0.1
  // seconds.
  ASSERT_EQ(c->Seek(4800, true), kOK);
  block = ReadBlock(c.get(), frames);
  EXPECT_GT(Rms(block, 2, 1), 0.1);
  EXPECT_EQ(c->End(), kOK);
}

// Only missing inputs: the composition reads as ended, never as a failure.
TEST(CAssetAudioComposition, OnlyMissingReadersReadAsEnded) {
  RObject<CAssetAudioComposition> c = Composition(2);
  EXPECT_EQ(c->AddAudioReader(nullptr), kErrInvalidArg);
  ASSERT_EQ(c->Begin(), kOK);
  RObject<CAudioSample> s;
  EXPECT_EQ(c->ReadSample(*&s), kEndOfData);
  EXPECT_EQ(c->GetIndexedSampleCount(), 0);
}

}  // namespace

// A player sizes the frames it copies to the device from the description, so it must give the
// layout of what the composition reads out even when the caller's description left it out.
TEST(CAssetAudioComposition, ItsDescriptionGivesTheLayoutOfItsFrames) {
  struct Case {
    const char* name;
    uint32_t format;
    int channels;
    // Bytes per frame are channels times bits / 8: six channels of 32 bits make 24.
    int32_t bits, bytesPerFrame;
  };
  const Case cases[] = {
      {"stereo float", FourCC("fl32"), 2, 32, 8},
      {"5.1 float", FourCC("fl32"), 6, 32, 24},
      {"stereo 16-bit", FourCC("twos"), 2, 16, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bits and byte sizes are left unset on purpose, so the composition has to work them out from
    // format and channels.
    RObject<CAudioProperties> out(new CAudioProperties());
    out->SetFormat(c.format);
    out->SetSampleRate(48000);
    out->SetChannels(c.channels);
    RObject<CAssetAudioComposition> composition(new CAssetAudioComposition(out.get()));
    RObject<CAudioProperties> described(composition->GetProperties());
    ASSERT_TRUE(described);
    EXPECT_EQ(described->GetBitsPerSample(), c.bits);
    EXPECT_EQ(described->GetBytesPerFrame(), c.bytesPerFrame);
    // In uncompressed audio a packet is one frame, so both sizes agree.
    EXPECT_EQ(described->GetBytesPerPacket(), c.bytesPerFrame);
  }
  RObject<CAssetAudioComposition> composition = Composition(2);
  ASSERT_EQ(composition->SetOutputChannelCount(3), kOK);
  // Fetched after the channel count changed, so the frame size must follow it: 3 channels of 4
  // bytes are 12.
  RObject<CAudioProperties> described(composition->GetProperties());
  EXPECT_EQ(described->GetChannels(), 3);
  EXPECT_EQ(described->GetBytesPerFrame(), 12);
}

struct PhasePair {
  const char* name;
  // Phases in degrees. For a pure tone the expected correlation is the cosine of their difference:
  // 0 for 90, -1 for 180 and 1 for equal phases.
  float first, second;
  // The correlation of the two outputs, and how near it must be.
  double correlation, tolerance;
};

void PrintTo(const PhasePair& p, std::ostream* os) { *os << p.name; }

class CompositionPhases : public testing::TestWithParam<PhasePair> {};

// A tone mapped twice with two phases: equal energies, and the outputs in quadrature (0 and +90),
// opposite (+90 and -90, 0 and 180) or alike.
TEST_P(CompositionPhases, TurnOneToneByQuarters) {
  const PhasePair& p = GetParam();
  const TwoOutputs outputs = TwoPhases(p.first, p.second);
  ASSERT_GT(outputs.first.size(), 4096u);
  const double first = Energy(outputs.first), second = Energy(outputs.second);
  // Guards the ratio and the correlation below, which would divide by zero on silence.
  ASSERT_GT(first, 1.0);
  EXPECT_NEAR(second / first, 1.0, 0.02);
  EXPECT_NEAR(Correlation(outputs.first, outputs.second), p.correlation, p.tolerance);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(CAssetAudioComposition, CompositionPhases,
                         testing::Values(PhasePair{"NoTurnAndAQuarter", 0.0f, 90.0f, 0.0, 0.05},
                                         PhasePair{"NoTurnAndAQuarterBack", 0.0f, -90.0f, 0.0, 0.05},
                                         PhasePair{"QuarterAndQuarterBack", 90.0f, -90.0f, -1.0, 1e-4},
                                         PhasePair{"NoTurnAndAHalf", 0.0f, 180.0f, -1.0, 1e-6},
                                         PhasePair{"AQuarterTwice", 90.0f, 90.0f, 1.0, 1e-6}),
                         [](const testing::TestParamInfo<PhasePair>& info) { return std::string(info.param.name); });

// A half turn alone negates the samples exactly, as before the quadrature path.
TEST(CAssetAudioComposition, AHalfTurnNegatesTheSamples) {
  RObject<CAssetAudioComposition> c = Composition(2);
  RObject<CAssetAudioReader> in = ToneReader();
  ASSERT_EQ(c->AddAudioReader(in.get()), kOK);
  ASSERT_EQ(c->SetMapping(0, 0, 0, 1.0f, 0.0f), kOK);
  ASSERT_EQ(c->SetMapping(0, 0, 1, 1.0f, 180.0f), kOK);
  ASSERT_EQ(c->Begin(), kOK);
  int32_t frames = 0;
  const std::vector<float> block = ReadBlock(c.get(), frames);
  ASSERT_GT(frames, 0);
  // Without this check a silent block would pass, because zero equals its own negation.
  ASSERT_GT(Rms(block, 2, 0), 0.1);
  for (size_t f = 0; f + 1 < block.size(); f += 2) ASSERT_EQ(block[f + 1], -block[f]) << "frame " << f / 2;
}
