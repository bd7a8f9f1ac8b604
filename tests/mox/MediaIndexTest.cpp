#include "mox/reader/MediaIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "MoxTestMedia.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/time/CTimeScale.h"

using namespace Quillmarsh::Mox;

namespace {

struct ProbedPacket {
  int64_t pts = 0;
  int64_t dts = 0;
};

// ffprobe's packets of one stream in file order (the oracle for presentation and decode times).
std::vector<ProbedPacket> ProbePackets(const std::string& file, const char* stream) {
  const std::string command = std::string("ffprobe -v error -select_streams ") + stream +
                              " -show_entries packet=pts,dts,flags -of csv=p=0 '" + file + "'";
  std::vector<ProbedPacket> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    long long pts = 0, dts = 0;
    char flags[16] = {};
    if (std::sscanf(line, "%lld,%lld,%15s", &pts, &dts, flags) != 3) continue;
    if (std::string(flags).find('D') != std::string::npos) continue;  // left out by the edit list
    out.push_back({pts, dts});
  }
  pclose(pipe);
  return out;
}

std::vector<MediaIndexEntry> Entries(const MediaIndex& index) {
  std::vector<MediaIndexEntry> out(index.GetCount());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(index.GetEntry(i, out[i]));
  return out;
}

struct IndexCase {
  const char* name;
  const char* fixture;
  const char* stream;  // ffprobe's stream specifier
  bool video;
  double seconds;  // ffprobe's stream duration
};

class HeaderIndex : public ::testing::TestWithParam<IndexCase> {};

// The sample table of a QuickTime file gives decode times; presentation times come from the
// composition offsets. Both, and the duration, must be those ffprobe reports.
TEST_P(HeaderIndex, CarriesPresentationAndDecodeTimesOfEveryPacket) {
  const IndexCase& c = GetParam();
  RObject<CAssetReader2> reader = tavrel::test::OpenFixture(c.fixture);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->WaitForIndexer(30000), kOK);
  RObject<CMediaIndexer> indexer(c.video ? static_cast<CMediaIndexer*>(reader->GetVideoIndexer(0))
                                         : static_cast<CMediaIndexer*>(reader->GetAudioIndexer(0)));
  ASSERT_TRUE(indexer);
  RObject<CMediaProperties> props(indexer->GetMediaProperties());
  ASSERT_TRUE(props);
  const CTimeScale scale(props->GetTimeScale());

  const std::vector<MediaIndexEntry> entries = Entries(*indexer->GetIndex());
  const std::vector<ProbedPacket> probed = ProbePackets(MoxTest::Fixture(c.fixture), c.stream);
  ASSERT_FALSE(probed.empty());
  ASSERT_EQ(entries.size(), probed.size());
  // The fixtures' track scale is the stream's time base, so units compare one to one.
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].pts, probed[i].pts) << "packet " << i;
    EXPECT_EQ(entries[i].dts, probed[i].dts) << "packet " << i;
  }
  const double frame =
      c.video ? double(static_cast<CVideoProperties*>(props.get())->GetFrameDuration()) / double(props->GetTimeScale())
              : 0.001;
  EXPECT_NEAR(scale.ToSeconds(indexer->GetDuration()), c.seconds, frame / 2);
  EXPECT_EQ(indexer->GetIndex()->GetStartTime(), 0);

  // In presentation order the times rise strictly, each sample ending where the next begins.
  std::vector<MediaIndexEntry> shown = entries;
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.pts < b.pts; });
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_LT(shown[i - 1].pts, shown[i].pts);
    EXPECT_EQ(shown[i - 1].pts + shown[i - 1].duration, shown[i].pts) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeaderIndex,
                         ::testing::Values(IndexCase{"H264WithBFrames", "decode-h264.mov", "v:0", true, 4.0},
                                           IndexCase{"H264WithoutBFrames", "quicktime.mov", "v:0", true, 2.0},
                                           IndexCase{"AacWithPriming", "quicktime.mov", "a:0", false, 2.0},
                                           IndexCase{"ProRes", "decode-prores.mov", "v:0", true, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderIndex, BFramesReorderDecodeAndPresentationTimes) {
  RObject<CAssetReader2> reader = tavrel::test::OpenFixture("decode-h264.mov");
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->WaitForIndexer(30000), kOK);
  RObject<CVideoIndexer> vi(reader->GetVideoIndexer(0));
  const std::vector<MediaIndexEntry> entries = Entries(*vi->GetIndex());
  ASSERT_EQ(entries.size(), 100u);
  size_t reordered = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_LE(entries[i].dts, entries[i].pts);
    if (i > 0) {
      EXPECT_LT(entries[i - 1].dts, entries[i].dts);
    }
    if (i > 0 && entries[i].pts < entries[i - 1].pts) ++reordered;
  }
  EXPECT_GT(reordered, 10u);
  EXPECT_LT(entries[0].dts, 0);                       // decoding starts before the first presented frame
  EXPECT_EQ(vi->GetIndex()->GetKeyFrameCount(), 4u);  // 25-frame groups
}

// Decoded frames come in presentation order, on the times of the index.
TEST(HeaderIndex, DecodedFrameTimesAreThoseOfTheIndex) {
  RObject<CAssetReader2> reader = tavrel::test::OpenFixture("decode-h264.mov");
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->WaitForIndexer(30000), kOK);
  RObject<CVideoIndexer> vi(reader->GetVideoIndexer(0));
  std::vector<int64_t> indexed;
  for (const MediaIndexEntry& e : Entries(*vi->GetIndex())) indexed.push_back(e.pts);
  std::sort(indexed.begin(), indexed.end());

  RObject<CAssetVideoDecompressor> video(reader->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(video);
  ASSERT_EQ(video->Begin(), kOK);
  std::vector<int64_t> decoded;
  for (;;) {
    RObject<CVideoSample> s;
    const Status st = video->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK);
    decoded.push_back(s->GetTime());
  }
  EXPECT_EQ(decoded, indexed);
  EXPECT_EQ(video->GetEndTime(), vi->GetDuration());
}

}  // namespace
