// What the asset reader lists of a file's streams must be what its decoding readers read.
#include <gtest/gtest.h>

#include <string>

#include "MoxFixtures.h"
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

}  // namespace
