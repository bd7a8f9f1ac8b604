#include "mox/reader/CAssetAudioDecompressor.h"

#include <gtest/gtest.h>

#include "MoxFixtures.h"
#include "mox/reader/CAssetReader2.h"

using namespace Quillmarsh::Mox;

namespace {

struct LateFormatCase {
  const char* name;
  const char* file;
};

class LateFormatAudio : public testing::TestWithParam<LateFormatCase> {};

// Decoders that learn their sample format and layout only from the first decoded frame decode the
// whole second, and again from the middle after a seek.
TEST_P(LateFormatAudio, DecodesEveryFrameAndAfterASeek) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(GetParam().file);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->Begin(), kOK);
  int64_t frames = 0;
  Status st = kOK;
  for (;;) {
    RObject<CAudioSample> sample;
    st = reader->ReadSample(*&sample);
    if (st != kOK) break;
    frames += sample->GetPackets();
  }
  EXPECT_EQ(st, kEndOfData);
  EXPECT_NEAR(double(frames), 48000.0, 2048.0);

  ASSERT_EQ(reader->Seek(24000, true), kOK);
  RObject<CAudioSample> sample;
  ASSERT_EQ(reader->ReadSample(*&sample), kOK);
  EXPECT_EQ(sample->GetTime(), 24000);
}

INSTANTIATE_TEST_SUITE_P(Codecs, LateFormatAudio,
                         testing::Values(LateFormatCase{"Dts", "tone-dts.mkv"},
                                         LateFormatCase{"TrueHd", "tone-truehd.mkv"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
