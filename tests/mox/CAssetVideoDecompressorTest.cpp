#include "mox/reader/CAssetVideoDecompressor.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "MoxTestMedia.h"
#include "mox/reader/CAssetReader2.h"

using namespace Quillmarsh::Mox;

namespace {

struct SeekCase {
  const char* name;
  const char* fixture;
  int stream;
};

class VideoSeekOracle : public ::testing::TestWithParam<SeekCase> {};

// Through the asset reader, as the player makes them, once the file is indexed.
RObject<CAssetVideoDecompressor> OpenBegun(const SeekCase& c) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(c.fixture);
  if (!asset || asset->WaitForIndexer(20000) != kOK) return {};
  RObject<CAssetVideoDecompressor> r(asset->CreateDecompressedVideoReader(c.stream));
  if (r && r->Begin() != kOK) r.SafeRelease();
  return r;
}

// FFmpeg's seek test: a checksum per frame time from a straight decode, then random exact seeks must
// land on the frame containing the time and return the very same picture.
TEST_P(VideoSeekOracle, ExactSeeksReturnTheFramesOfAStraightDecode) {
  RObject<CAssetVideoDecompressor> reader = OpenBegun(GetParam());
  ASSERT_TRUE(reader);
  RObject<CVideoProperties> props(reader->GetProperties());
  ASSERT_TRUE(props);
  const int64_t fd = props->GetFrameDuration();
  ASSERT_GT(fd, 0);

  std::map<int64_t, uint64_t> sums;
  for (;;) {
    RObject<CVideoSample> s;
    Status st = reader->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK);
    ASSERT_TRUE(s);
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    EXPECT_TRUE(sums.emplace(s->GetTime(), MoxTest::PictureChecksum(data.get())).second)
        << "time repeats " << s->GetTime();
    EXPECT_EQ(reader->GetNextPosition(), s->GetTime() + fd);
  }
  ASSERT_GT(sums.size(), 20u);
  const int64_t last = sums.rbegin()->first;

  std::mt19937_64 rng(20261215);
  std::uniform_int_distribution<int64_t> pick(0, last + fd - 1);
  for (int i = 0; i < 50; ++i) {
    const int64_t target = pick(rng);
    auto it = sums.upper_bound(target);
    ASSERT_NE(it, sums.begin());
    --it;
    ASSERT_EQ(reader->Seek(target, false), kOK) << "target " << target;
    EXPECT_EQ(reader->GetNextPosition(), it->first) << "target " << target;
    RObject<CVideoSample> s;
    ASSERT_EQ(reader->ReadSample(*&s), kOK);
    EXPECT_EQ(s->GetTime(), it->first) << "target " << target;
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    EXPECT_EQ(MoxTest::PictureChecksum(data.get()), it->second) << "target " << target;
  }
}

TEST_P(VideoSeekOracle, ReadingBackwardsGivesFramesInReverseOrder) {
  RObject<CAssetVideoDecompressor> reader = OpenBegun(GetParam());
  ASSERT_TRUE(reader);
  RObject<CVideoProperties> props(reader->GetProperties());
  const int64_t fd = props->GetFrameDuration();
  ASSERT_EQ(reader->Seek(10 * fd), kOK);
  ASSERT_EQ(reader->SetDirection(-1), kOK);
  for (int64_t n = 10; n >= 7; --n) {
    RObject<CVideoSample> s;
    ASSERT_EQ(reader->ReadSample(*&s), kOK);
    EXPECT_EQ(s->GetTime(), n * fd);
    EXPECT_EQ(s->GetFrameNumber(), n);
  }
}

// Frame checksums of a straight decode, by time.
std::map<int64_t, uint64_t> StraightDecode(CAssetVideoDecompressor* reader) {
  std::map<int64_t, uint64_t> sums;
  for (;;) {
    RObject<CVideoSample> s;
    if (reader->ReadSample(*&s) != kOK || !s) break;
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    sums.emplace(s->GetTime(), MoxTest::PictureChecksum(data.get()));
  }
  return sums;
}

// Backwards over the whole file (across every GOP, where frames kept from one decoding run serve the
// next reads), then forward again from where it stands: every picture is the straight decode's.
TEST_P(VideoSeekOracle, BackwardsThroughEveryGopAndForwardAgainGiveTheSamePictures) {
  RObject<CAssetVideoDecompressor> reader = OpenBegun(GetParam());
  ASSERT_TRUE(reader);
  const std::map<int64_t, uint64_t> sums = StraightDecode(reader.get());
  ASSERT_GT(sums.size(), 20u);
  RObject<CVideoProperties> props(reader->GetProperties());
  const int64_t fd = props->GetFrameDuration();

  const int64_t last = sums.rbegin()->first;
  ASSERT_EQ(reader->Seek(last), kOK);
  ASSERT_EQ(reader->SetDirection(-1), kOK);
  int64_t expect = last;
  for (;;) {
    RObject<CVideoSample> s;
    const Status st = reader->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK) << "at " << expect;
    ASSERT_EQ(s->GetTime(), expect);
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    ASSERT_EQ(MoxTest::PictureChecksum(data.get()), sums.at(expect)) << "frame " << expect / fd;
    EXPECT_EQ(reader->GetNextPosition(), expect - fd);
    expect -= fd;
    if (expect < 0) break;
  }
  EXPECT_LT(expect, 0) << "backwards reading stopped early";

  // Halfway back, then forward: reading goes on at the next position the reader named.
  const int64_t middle = sums.size() / 2 * fd;
  ASSERT_EQ(reader->Seek(middle), kOK);
  for (int i = 0; i < 3; ++i) {
    RObject<CVideoSample> s;
    ASSERT_EQ(reader->ReadSample(*&s), kOK);
  }
  const int64_t next = reader->GetNextPosition();
  ASSERT_EQ(next, middle - 3 * fd);
  ASSERT_EQ(reader->SetDirection(1), kOK);
  for (int64_t t = next; t < next + 5 * fd; t += fd) {
    RObject<CVideoSample> s;
    ASSERT_EQ(reader->ReadSample(*&s), kOK);
    EXPECT_EQ(s->GetTime(), t);
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    EXPECT_EQ(MoxTest::PictureChecksum(data.get()), sums.at(t)) << "frame " << t / fd;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VideoSeekOracle,
                         ::testing::Values(SeekCase{"H264", "decode-h264.mov", 0},
                                           SeekCase{"Mpeg2Interlaced", "decode-mpeg2i.ts", 0},
                                           SeekCase{"ProRes", "decode-prores.mov", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CAssetVideoDecompressor, SeekPastTheEndIsTheEndOfData) {
  RObject<CAssetVideoDecompressor> reader = OpenBegun({"", "decode-h264.mov", 0});
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Seek(reader->GetEndTime()), kEndOfData);
}

TEST(CAssetVideoDecompressor, OffersTheNativeFormatFirstAndBgraAlways) {
  RObject<CAssetVideoDecompressor> reader(CAssetVideoDecompressor::Create(MoxTest::Source("decode-h264.mov", 0)));
  ASSERT_TRUE(reader);
  RObject<CValueList<unsigned>> formats(reader->GetOutputFormats());
  ASSERT_TRUE(formats);
  std::vector<unsigned> codes;
  for (auto* n = formats->GetHead(); n; n = n->next) codes.push_back(n->value->Get());
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes.front(), FourCC("I420"));
  EXPECT_EQ(codes.back(), FourCC("BGRA"));
  ASSERT_EQ(reader->SetOutputFormat(FourCC("NV12")), kOK);
  ASSERT_EQ(reader->Begin(), kOK);
  RObject<CVideoProperties> props(reader->GetProperties());
  EXPECT_EQ(props->GetFormat(), FourCC("NV12"));
  RObject<CVideoSample> s;
  ASSERT_EQ(reader->ReadSample(*&s), kOK);
  RObject<CMediaSampleDataReference> data(s->GetDataReference());
  CLockedDataReference lock(data.get());
  EXPECT_EQ(lock.GetStride(), props->GetStride());
  // One base, one stride: luma rows then the interleaved chroma rows.
  EXPECT_GE(lock.GetLength(), size_t(props->GetStride()) * 240 * 3 / 2);
}

TEST(CAssetVideoDecompressor, TakesTheTrackTimeScaleAndGridOfTheIndexer) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture("decode-mpeg2i.ts");
  ASSERT_TRUE(asset);
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  RObject<CVideoProperties> track(indexer->GetProperties());
  RObject<CAssetVideoDecompressor> r(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Begin(), kOK);
  RObject<CVideoProperties> props(r->GetProperties());
  EXPECT_EQ(props->GetTimeScale(), track->GetTimeScale());
  EXPECT_EQ(props->GetFrameDuration(), track->GetFrameDuration());
  EXPECT_EQ(props->GetFieldOrder(), 2);
  RObject<CVideoSample> first;
  ASSERT_EQ(r->ReadSample(*&first), kOK);
  EXPECT_EQ(first->GetTime(), 0);
  EXPECT_EQ(first->GetFrameNumber(), 0);
  EXPECT_EQ(asset->CreateDecompressedVideoReader(1), nullptr);
  EXPECT_EQ(asset->CreateDecompressedAudioReader(0, FourCC("avc1"), 48000), nullptr);
}

TEST(CAssetVideoDecompressor, MissingFileAndNonVideoStreamGiveNoReader) {
  EXPECT_EQ(CAssetVideoDecompressor::Create(MoxTest::Source("no-such-file.mov", 0)), nullptr);
  EXPECT_EQ(CAssetVideoDecompressor::Create(MoxTest::Source("decode-h264.mov", 1)), nullptr);
  EXPECT_EQ(CAssetVideoDecompressor::Create(MoxTest::Source("decode-h264.mov", 99)), nullptr);
}

TEST(CAssetVideoDecompressor, ReadBeforeBeginIsRefused) {
  RObject<CAssetVideoDecompressor> reader(CAssetVideoDecompressor::Create(MoxTest::Source("decode-h264.mov", 0)));
  ASSERT_TRUE(reader);
  RObject<CVideoSample> s;
  EXPECT_EQ(reader->ReadSample(*&s), kErrNotInitialized);
  EXPECT_EQ(reader->Seek(0), kErrNotInitialized);
}

}  // namespace
