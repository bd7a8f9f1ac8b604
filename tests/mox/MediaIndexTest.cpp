#include "mox/reader/MediaIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MoxTestMedia.h"
#include "mox/internal/FileReader.h"
#include "mox/internal/HeaderIndex.h"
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

// The index a movie's header gives, walked without reading sample data, against a read of every packet
// (the index of files without a header index): the same tables and figures for every track.
struct WalkCase {
  const char* name;
  const char* fixture;
  bool walked;  // the header holds the whole index (else both opens scan)
};

class IndexFromHeader : public ::testing::TestWithParam<WalkCase> {
 protected:
  void TearDown() override { Av::SetHeaderIndexEnabled(true); }
};

struct Opened {
  RObject<CAssetReader2> reader;
  int64_t bytes = 0;  // read by the open and the indexing
};

Opened OpenAndIndex(const char* fixture, bool header) {
  Av::SetHeaderIndexEnabled(header);
  Opened o;
  const int64_t before = Av::FileReader::ProcessBytesRead();
  o.reader = tavrel::test::OpenFixture(fixture);
  if (o.reader) EXPECT_EQ(o.reader->WaitForIndexer(30000), kOK);
  o.bytes = Av::FileReader::ProcessBytesRead() - before;
  return o;
}

void ExpectSameTrack(CMediaIndexer* scanned, CMediaIndexer* walked) {
  ASSERT_TRUE(scanned && walked);
  const std::vector<MediaIndexEntry> a = Entries(*scanned->GetIndex()), b = Entries(*walked->GetIndex());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].pts, b[i].pts) << "entry " << i;
    EXPECT_EQ(a[i].dts, b[i].dts) << "entry " << i;
    EXPECT_EQ(a[i].position, b[i].position) << "entry " << i;
    EXPECT_EQ(a[i].duration, b[i].duration) << "entry " << i;
    EXPECT_EQ(a[i].size, b[i].size) << "entry " << i;
    EXPECT_EQ(a[i].key, b[i].key) << "entry " << i;
  }
  EXPECT_EQ(scanned->GetDuration(), walked->GetDuration());
  EXPECT_EQ(scanned->GetBitRate(), walked->GetBitRate());
  EXPECT_EQ(scanned->GetIndex()->GetKeyFrameCount(), walked->GetIndex()->GetKeyFrameCount());
  RObject<CMediaProperties> pa(scanned->GetMediaProperties()), pb(walked->GetMediaProperties());
  EXPECT_EQ(pa->GetTimeScale(), pb->GetTimeScale());
  EXPECT_EQ(pa->GetDuration(), pb->GetDuration());
}

TEST_P(IndexFromHeader, GivesTheTablesOfAReadOfEveryPacket) {
  const WalkCase& c = GetParam();
  const Opened scanned = OpenAndIndex(c.fixture, false);
  const Opened walked = OpenAndIndex(c.fixture, true);
  ASSERT_TRUE(scanned.reader && walked.reader);
  ASSERT_EQ(scanned.reader->GetVideoMediaCount(), walked.reader->GetVideoMediaCount());
  ASSERT_EQ(scanned.reader->GetAudioMediaCount(), walked.reader->GetAudioMediaCount());
  ASSERT_EQ(scanned.reader->GetSubtitleMediaCount(), walked.reader->GetSubtitleMediaCount());
  for (long i = 0; i < walked.reader->GetVideoMediaCount(); ++i) {
    RObject<CVideoIndexer> a(scanned.reader->GetVideoIndexer(i)), b(walked.reader->GetVideoIndexer(i));
    ExpectSameTrack(a.get(), b.get());
    RObject<CVideoProperties> pa(a->GetProperties()), pb(b->GetProperties());
    EXPECT_EQ(pa->GetFrameDuration(), pb->GetFrameDuration());
    EXPECT_EQ(pa->GetFrameRate(), pb->GetFrameRate());
  }
  for (long i = 0; i < walked.reader->GetAudioMediaCount(); ++i) {
    RObject<CAudioIndexer> a(scanned.reader->GetAudioIndexer(i)), b(walked.reader->GetAudioIndexer(i));
    ExpectSameTrack(a.get(), b.get());
  }
  for (long i = 0; i < walked.reader->GetSubtitleMediaCount(); ++i) {
    RObject<CSubtitleIndexer> a(scanned.reader->GetSubtitleIndexer(i)), b(walked.reader->GetSubtitleIndexer(i));
    ExpectSameTrack(a.get(), b.get());
  }
  // The walk reads the header and the first packets (a few blocks), not the samples.
  const auto size = int64_t(std::filesystem::file_size(MoxTest::Fixture(c.fixture)));
  EXPECT_GE(scanned.bytes, size * 9 / 10);
  if (c.walked) {
    if (size > (int64_t(64) << 10)) EXPECT_LT(walked.bytes, scanned.bytes / 2);  // beyond the first blocks
    EXPECT_LT(walked.bytes, (int64_t(128) << 10) + size / 10) << "of " << size;
  } else
    EXPECT_GE(walked.bytes, size * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, IndexFromHeader,
    ::testing::Values(
        WalkCase{"H264BFramesPcmTimeCode", "decode-h264.mov", true}, WalkCase{"H264AacText", "quicktime.mov", true},
        WalkCase{"ProRes", "decode-prores.mov", true}, WalkCase{"ProResPcm", "prores.mov", true},
        WalkCase{"Ac3ParsedByItsData", "passthrough.mov", false}, WalkCase{"Mp4H264", "seek-h264.mp4", true},
        WalkCase{"Mp4VariableRate", "seek-vfr.mp4", true},
        WalkCase{"Mp4EditBeforeKey", "seek-edit-before-key.mp4", true}, WalkCase{"M4aAac", "seek-aac.m4a", true},
        WalkCase{"Mp4Surround", "layout-51.mp4", true}, WalkCase{"ManyAudioTracks", "media-audio30.mov", true},
        WalkCase{"AacWithCoverPicture", "cover.m4a", true}, WalkCase{"FragmentedOpus", "opus-16k.mp4", false},
        WalkCase{"Captions608", "captions.mov", false}, WalkCase{"MatroskaH264", "seek-h264.mkv", false},
        WalkCase{"TransportStream", "seek-h264.ts", false}, WalkCase{"Mxf", "seek-mpeg2.mxf", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
