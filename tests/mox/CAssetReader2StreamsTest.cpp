// What the asset reader lists of a file's streams must be what its decoding readers read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MoxFixtures.h"
#include "mox/format/AudioFormat.h"
#include "mox/reader/CAssetAudioDecompressor.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"

using namespace Quillmarsh::Mox;
using tavrel::test::OpenFixture;

namespace {

struct ProbeCase {
  const char* name;
  const char* file;
  long video;
  long audio;
};

class ProbedStreams : public testing::TestWithParam<ProbeCase> {};

// Files whose streams appear only in the packets: every listed track decodes.
TEST_P(ProbedStreams, EveryListedTrackDecodes) {
  const ProbeCase& c = GetParam();
  RObject<CAssetReader2> asset = OpenFixture(c.file);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->GetVideoMediaCount(), c.video);
  ASSERT_EQ(asset->GetAudioMediaCount(), c.audio);
  for (long i = 0; i < c.video; ++i) {
    RObject<CAssetVideoDecompressor> reader(asset->CreateDecompressedVideoReader(i));
    ASSERT_TRUE(reader) << "video " << i;
    ASSERT_EQ(reader->Begin(), kOK);
    RObject<CVideoSample> sample;
    EXPECT_EQ(reader->ReadSample(*&sample), kOK);
  }
  for (long i = 0; i < c.audio; ++i) {
    RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(i, FourCC("fl32"), 0));
    ASSERT_TRUE(reader) << "audio " << i;
    ASSERT_EQ(reader->Begin(), kOK);
    RObject<CAudioSample> sample;
    ASSERT_EQ(reader->ReadSample(*&sample), kOK);
    EXPECT_GT(sample->GetPackets(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, ProbedStreams,
                         testing::Values(ProbeCase{"Flv", "probe-flv.flv", 1, 1},
                                         ProbeCase{"ProgramStream", "probe-ps.mpg", 1, 1},
                                         ProbeCase{"LatmInTransportStream", "probe-latm.ts", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConfigurationCase {
  const char* name;
  const char* file;
  int32_t sampleRate;
  std::vector<int32_t> labels;
};

class CodecConfiguration : public testing::TestWithParam<ConfigurationCase> {};

// The layout and rate come from the codec's configuration where the container has none or a wrong
// one; the decoded reader delivers the second the track claims.
TEST_P(CodecConfiguration, DescribesTheDecodedLayoutAndRate) {
  const ConfigurationCase& c = GetParam();
  RObject<CAssetReader2> asset = OpenFixture(c.file);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  RObject<CAudioIndexer> indexer(asset->GetAudioIndexer(0));
  ASSERT_TRUE(indexer);
  RObject<CAudioProperties> p(indexer->GetProperties());
  EXPECT_EQ(p->GetSampleRate(), c.sampleRate);
  EXPECT_EQ(p->GetTimeScale(), c.sampleRate);
  EXPECT_NEAR(double(p->GetDuration()), double(c.sampleRate), c.sampleRate * 0.02);
  std::vector<int32_t> labels(size_t(p->GetChannels()));
  for (int32_t ch = 0; ch < p->GetChannels(); ++ch) p->GetChannelLabel(ch, labels[size_t(ch)]);
  EXPECT_EQ(labels, c.labels);

  RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  ASSERT_TRUE(reader);
  RObject<CAudioProperties> decoded(reader->GetProperties());
  EXPECT_EQ(decoded->GetSampleRate(), c.sampleRate);
  ASSERT_EQ(reader->Begin(), kOK);
  int64_t frames = 0;
  for (;;) {
    RObject<CAudioSample> sample;
    if (reader->ReadSample(*&sample) != kOK) break;
    frames += sample->GetPackets();
  }
  EXPECT_NEAR(double(frames), double(c.sampleRate), c.sampleRate * 0.03);
}

INSTANTIATE_TEST_SUITE_P(Files, CodecConfiguration,
                         testing::Values(ConfigurationCase{"AacMono", "layout-mono.m4a", 48000, {3}},
                                         ConfigurationCase{"Aac51", "layout-51.mp4", 48000, {1, 2, 3, 4, 5, 6}},
                                         ConfigurationCase{"FragmentedOpus", "opus-16k.mp4", 48000, {3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// 8-bit PCM is linear PCM of 8 bits, unsigned or signed, whatever code the container stores (QuickTime
// stores signed 8-bit samples under the 16-bit codes); it decodes, also into the 8-bit codes.
TEST(PcmTracks, EightBitSamplesHaveTheirOwnCodesAndBits) {
  RObject<CAssetReader2> asset = OpenFixture("store-pcm8.mov");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->GetAudioMediaCount(), 2);
  const uint32_t codes[] = {FourCC("raw "), FourCC("int8")};
  for (long i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    RObject<CAudioIndexer> indexer(asset->GetAudioIndexer(i));
    ASSERT_TRUE(indexer);
    RObject<CAudioProperties> p(indexer->GetProperties());
    EXPECT_EQ(p->GetFormat(), codes[i]);
    EXPECT_EQ(AudioFormat::GetCanonicalFormat(p->GetFormat()), AudioFormat::LinearPCM);
    EXPECT_EQ(p->GetBitsPerSample(), 8);
    EXPECT_EQ(p->GetBytesPerFrame(), p->GetChannels());
    for (uint32_t out : {FourCC("fl32"), codes[i]}) {
      RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(i, out, 0));
      ASSERT_TRUE(reader);
      RObject<CAudioProperties> decoded(reader->GetProperties());
      EXPECT_EQ(decoded->GetBitsPerSample(), AudioFormat::GetPCMBits(out));
      ASSERT_EQ(reader->Begin(), kOK);
      RObject<CAudioSample> sample;
      ASSERT_EQ(reader->ReadSample(*&sample), kOK);
      EXPECT_GT(sample->GetPackets(), 0);
    }
  }
}

}  // namespace
