#include "mox/reader/CAssetVideoDecompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "DecoderThreadCounts.h"
#include "MoxTestMedia.h"
#include "SingleThreadDecode.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoIndexer.h"

using namespace Quillmarsh::Mox;

namespace {

struct VideoSeekCase {
  const char* name;
  const char* fixture;
  int stream;
  int64_t firstTime = 0;  // of the first frame: the track's start, or its first key frame after an edit
};

// Test names and failures name the case.
void PrintTo(const VideoSeekCase& c, std::ostream* os) { *os << c.name; }

// Each case at every decoder thread count.
class VideoSeekOracle : public MoxTest::AtThreadCount<VideoSeekCase> {};

// Through the asset reader, as the player makes them, once the file is indexed.
RObject<CAssetVideoDecompressor> OpenBegun(const VideoSeekCase& c) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(c.fixture);
  if (!asset || asset->WaitForIndexer(20000) != kOK) return {};
  RObject<CAssetVideoDecompressor> r(asset->CreateDecompressedVideoReader(c.stream));
  if (r && r->Begin() != kOK) r.SafeRelease();
  return r;
}

// Frame checksums of a straight decode, by time; every read names the next frame's time as the next
// position (one frame duration after the last).
std::map<int64_t, uint64_t> StraightDecode(CAssetVideoDecompressor* reader) {
  std::map<int64_t, uint64_t> sums;
  int64_t named = -1;  // the next position after the previous read
  for (;;) {
    RObject<CVideoSample> s;
    const Status st = reader->ReadSample(*&s);
    if (st == kEndOfData) break;
    EXPECT_EQ(st, kOK);
    if (st != kOK || !s) break;
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    EXPECT_TRUE(sums.emplace(s->GetTime(), MoxTest::PictureChecksum(data.get())).second)
        << "time repeats " << s->GetTime();
    if (named >= 0) {
      EXPECT_EQ(named, s->GetTime());
    }
    named = reader->GetNextPosition();
  }
  return sums;
}

// Reads on from the frame just read: the next `count` frames of the straight decode (all that are left
// when fewer are), each with its picture, then the end.
void ExpectReadingOn(CAssetVideoDecompressor* reader, const std::map<int64_t, uint64_t>& sums, int64_t read,
                     size_t count, const char* how) {
  auto next = sums.upper_bound(read);
  for (size_t i = 0; i < count && next != sums.end(); ++i, ++next) {
    RObject<CVideoSample> s;
    ASSERT_EQ(reader->ReadSample(*&s), kOK) << how << ": frame " << next->first << " after " << read;
    ASSERT_EQ(s->GetTime(), next->first) << how << ": after " << read;
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    EXPECT_EQ(MoxTest::PictureChecksum(data.get()), next->second) << how << ": frame " << next->first;
  }
  if (next != sums.end()) return;
  RObject<CVideoSample> s;
  EXPECT_EQ(reader->ReadSample(*&s), kEndOfData) << how << ": after the last frame";
}

// The frame holding a time: the last one that starts at or before it (the first before that).
std::map<int64_t, uint64_t>::const_iterator FrameAt(const std::map<int64_t, uint64_t>& sums, int64_t t) {
  auto it = sums.upper_bound(t);
  return it == sums.begin() ? it : std::prev(it);
}

// Seeks to t and reads: the frame holding t, with the straight decode's picture.
void ExpectFrameAt(CAssetVideoDecompressor* reader, const std::map<int64_t, uint64_t>& sums, int64_t t,
                   const char* how) {
  const auto want = FrameAt(sums, t);
  ASSERT_NE(want, sums.end());
  ASSERT_EQ(reader->Seek(t, false), kOK) << how << " " << t;
  EXPECT_EQ(reader->GetNextPosition(), want->first) << how << " " << t;
  RObject<CVideoSample> s;
  ASSERT_EQ(reader->ReadSample(*&s), kOK) << how << " " << t;
  EXPECT_EQ(s->GetTime(), want->first) << how << " " << t;
  RObject<CMediaSampleDataReference> data(s->GetDataReference());
  EXPECT_EQ(MoxTest::PictureChecksum(data.get()), want->second) << how << " " << t << " frame " << want->first;
}

// FFmpeg's seek test: a checksum per frame time from a straight decode, then random exact seeks must
// land on the frame holding the time and return the very same picture; so must a seek to the start or
// to any time of the frame just read (the frame on screen), after any of them.
TEST_P(VideoSeekOracle, ExactSeeksReturnTheFramesOfAStraightDecode) {
  RObject<CAssetVideoDecompressor> reader = OpenBegun(Row());
  ASSERT_TRUE(reader);
  RObject<CVideoProperties> props(reader->GetProperties());
  ASSERT_TRUE(props);
  const int64_t fd = props->GetFrameDuration();
  ASSERT_GT(fd, 0);
  const std::map<int64_t, uint64_t> sums = StraightDecode(reader.get());
  ASSERT_GT(sums.size(), 20u);
  EXPECT_EQ(sums.begin()->first, Row().firstTime) << "the first frame's time";
  const int64_t last = sums.rbegin()->first;

  std::mt19937_64 rng(20261215);
  std::uniform_int_distribution<int64_t> pick(0, last + fd - 1);
  for (int i = 0; i < 60; ++i) {
    const int64_t target = pick(rng);
    ExpectFrameAt(reader.get(), sums, target, "target");
    const auto read = FrameAt(sums, target);
    const auto after = std::next(read);
    const int64_t end = after == sums.end() ? read->first + fd : after->first;
    ExpectFrameAt(reader.get(), sums, read->first, "start of the frame just read");
    ExpectFrameAt(reader.get(), sums, std::uniform_int_distribution<int64_t>(read->first, end - 1)(rng),
                  "inside the frame just read");
    if (i % 10 == 0) ExpectFrameAt(reader.get(), sums, 0, "start");
  }
}

TEST_P(VideoSeekOracle, ReadingBackwardsGivesFramesInReverseOrder) {
  RObject<CAssetVideoDecompressor> reader = OpenBegun(Row());
  ASSERT_TRUE(reader);
  const std::map<int64_t, uint64_t> sums = StraightDecode(reader.get());
  ASSERT_GT(sums.size(), 20u);
  RObject<CVideoProperties> props(reader->GetProperties());
  const Rational<long long> rate = props->GetFrameRate();
  ASSERT_TRUE(rate.IsValid());
  auto it = std::next(sums.begin(), 10);
  ASSERT_EQ(reader->Seek(it->first), kOK);
  ASSERT_EQ(reader->SetDirection(-1), kOK);
  for (int n = 10; n >= 7; --n, --it) {
    RObject<CVideoSample> s;
    ASSERT_EQ(reader->ReadSample(*&s), kOK);
    EXPECT_EQ(s->GetTime(), it->first);
    // Frames are numbered at the frame rate: on a variable rate the numbers of left-out frames stay free.
    const double slot = double(it->first) * double(rate.numerator) / double(rate.denominator * props->GetTimeScale());
    EXPECT_EQ(s->GetFrameNumber(), std::llround(slot));
  }
}

// Backwards over the whole file (across every GOP, where frames kept from one decoding run serve the
// next reads), then forward again from where it stands: every picture is the straight decode's.
TEST_P(VideoSeekOracle, BackwardsThroughEveryGopAndForwardAgainGiveTheSamePictures) {
  RObject<CAssetVideoDecompressor> reader = OpenBegun(Row());
  ASSERT_TRUE(reader);
  const std::map<int64_t, uint64_t> sums = StraightDecode(reader.get());
  ASSERT_GT(sums.size(), 20u);

  ASSERT_EQ(reader->Seek(sums.rbegin()->first), kOK);
  ASSERT_EQ(reader->SetDirection(-1), kOK);
  auto expect = sums.rbegin();
  for (; expect != sums.rend(); ++expect) {
    RObject<CVideoSample> s;
    const Status st = reader->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK) << "at " << expect->first;
    ASSERT_EQ(s->GetTime(), expect->first);
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    ASSERT_EQ(MoxTest::PictureChecksum(data.get()), expect->second) << "frame " << expect->first;
    // The next position lies in the frame before (its start, where the frames decoded on the way
    // tell it).
    const auto before = std::next(expect);
    if (before != sums.rend()) {
      const auto named = FrameAt(sums, reader->GetNextPosition());
      ASSERT_NE(named, sums.end());
      EXPECT_EQ(named->first, before->first);
    }
  }
  EXPECT_EQ(expect, sums.rend()) << "backwards reading stopped early";

  // Halfway back, then forward: reading goes on at the next position the reader named.
  auto middle = std::next(sums.begin(), long(sums.size() / 2));
  ASSERT_EQ(reader->Seek(middle->first), kOK);
  for (int i = 0; i < 3; ++i) {
    RObject<CVideoSample> s;
    ASSERT_EQ(reader->ReadSample(*&s), kOK);
  }
  auto next = std::prev(middle, 3);
  ASSERT_EQ(reader->GetNextPosition(), next->first);
  ASSERT_EQ(reader->SetDirection(1), kOK);
  for (int i = 0; i < 5; ++i, ++next) {
    RObject<CVideoSample> s;
    ASSERT_EQ(reader->ReadSample(*&s), kOK);
    EXPECT_EQ(s->GetTime(), next->first);
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    EXPECT_EQ(MoxTest::PictureChecksum(data.get()), next->second) << "frame " << next->first;
  }
}

// Back steps as the player makes them (reading backwards, a seek one unit before the frame on screen,
// one read) from near the end over 30 frames and more, across key frames, where the frames before the
// kept ones come from the decoding worker: every picture is the straight decode's.
TEST_P(VideoSeekOracle, PlayerBackStepsAcrossKeyFramesGiveTheStraightDecode) {
  RObject<CAssetVideoDecompressor> reader = OpenBegun(Row());
  ASSERT_TRUE(reader);
  const std::map<int64_t, uint64_t> sums = StraightDecode(reader.get());
  ASSERT_GT(sums.size(), 40u);
  ASSERT_EQ(reader->SetDirection(-1), kOK);
  auto expect = std::prev(sums.end(), 3);
  ExpectFrameAt(reader.get(), sums, expect->first, "first");
  for (int step = 0; step < 40 && expect != sums.begin(); ++step) {
    const int64_t shown = expect->first;
    --expect;
    ExpectFrameAt(reader.get(), sums, shown - 1, "step back");
    if (HasFatalFailure() || HasFailure()) return;
  }
  // Forward again from there: the decoder streams on with the same pictures.
  ASSERT_EQ(reader->SetDirection(1), kOK);
  for (int i = 0; i < 3 && std::next(expect) != sums.end(); ++i)
    ExpectFrameAt(reader.get(), sums, (++expect)->first, "forward");
}

// One file of each container kind the fixtures make, and the files that show particular timing.
const VideoSeekCase kSeekCases[] = {
    {"QuickTimeH264", "decode-h264.mov", 0},
    {"QuickTimeProRes", "decode-prores.mov", 0},
    {"Mp4H264", "seek-h264.mp4", 0},
    {"Mp4H264Interlaced", "seek-h264i.mp4", 0},
    {"MatroskaH264", "seek-h264.mkv", 0},
    {"MatroskaH264AfterItsSound", "seek-h264-aac.mkv", 0},
    {"WebmVp9", "seek-vp9.webm", 0},
    {"TransportStreamH264", "seek-h264.ts", 0},
    {"TransportStreamMpeg2Interlaced", "decode-mpeg2i.ts", 0},
    {"OggTheora", "seek-theora.ogv", 0},
    {"MxfMpeg2", "seek-mpeg2.mxf", 0},
    {"Mp4VariableRate", "seek-vfr.mp4", 0},
    {"MatroskaVariableRate", "seek-vfr.mkv", 0},
    {"Mp4EditBeforeTheFirstKeyFrame", "seek-edit-before-key.mp4", 0, 512},
    {"TransportStreamHevcOpenGop", "seek-hevc.ts", 0},
    {"TransportStreamMpeg4", "seek-mpeg4.ts", 0},
    {"AviMpeg4", "seek-mpeg4.avi", 0},
    {"FlvH264", "seek-h264.flv", 0},
    {"ProgramStreamMpeg2", "seek-mpeg2.mpg", 0},
    {"Mp4OpenGopsOfThreeFrames", "seek-ibb-open-gop.mp4", 0},
    // Fragmented, with no edit list: the first picture comes after the B-frames' delay (two frames).
    {"FragmentedMp4WithUuidBeforeMovie", "seek-frag-uuid.mp4", 0, 1024},
    // One picture's data overwritten: it is skipped, and the pictures after it decode from the same
    // references whatever way they are reached.
    {"WebmVp9BrokenFrame", "seek-vp9-broken.webm", 0},
    // A movie box that says the movie is not fragmented, with fragments after it.
    {"Mp4UnannouncedFragments", "seek-frag-unannounced.mp4", 0},
    // Beside a sound track whose sample table lists no samples.
    {"Mp4BesideAnEmptySampleTable", "seek-empty-track.mp4", 0},
    // 120 pictures a second on a 600-unit clock, after an empty edit.
    {"Mp4SlowMotionAfterAnEmptyEdit", "seek-slowmo-edit.mp4", 0},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, VideoSeekOracle, MoxTest::AtEveryThreadCount(kSeekCases),
                         MoxTest::CaseAtThreadsName());

struct EveryFrameCase {
  const char* name;
  const char* fixture;
  std::vector<size_t> named;  // frames (by number in the straight decode) sought first
  size_t minFrames = 41;      // the straight decode gives at least this many frames
};

// Test names and failures name the case.
void PrintTo(const EveryFrameCase& c, std::ostream* os) { *os << c.name; }

class EveryFrameSeek : public MoxTest::AtThreadCount<EveryFrameCase> {};

// The start and the middle of every frame, the named ones first and then all in a scrambled order, each
// reached from the other half of the file: the frame holding the target, with the straight decode's
// picture, and the frames after it read on.
TEST_P(EveryFrameSeek, ShowsTheFrameHoldingEachTarget) {
  RObject<CAssetVideoDecompressor> reader = OpenBegun({"", Row().fixture, 0});
  ASSERT_TRUE(reader);
  const std::map<int64_t, uint64_t> sums = StraightDecode(reader.get());
  ASSERT_GE(sums.size(), Row().minFrames);
  std::vector<int64_t> starts;
  for (const auto& [time, sum] : sums) starts.push_back(time);
  std::vector<size_t> order = Row().named;
  std::vector<size_t> all(starts.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  std::shuffle(all.begin(), all.end(), std::mt19937_64(7));
  order.insert(order.end(), all.begin(), all.end());
  RObject<CVideoProperties> props(reader->GetProperties());
  for (size_t k : order) {
    ASSERT_LT(k, starts.size());
    const int64_t end = k + 1 < starts.size() ? starts[k + 1] : starts[k] + props->GetFrameDuration();
    ExpectFrameAt(reader.get(), sums, starts[(k + starts.size() / 2) % starts.size()], "away");
    ExpectFrameAt(reader.get(), sums, starts[k], ("start of frame " + std::to_string(k)).c_str());
    ExpectFrameAt(reader.get(), sums, (starts[k] + end) / 2, ("middle of frame " + std::to_string(k)).c_str());
    ExpectReadingOn(reader.get(), sums, starts[k], 4, ("on from frame " + std::to_string(k)).c_str());
    if (HasFailure()) return;
  }
}

const EveryFrameCase kEveryFrameCases[] = {
    {"Mp4OpenGopsOfThreeFrames", "seek-ibb-open-gop.mp4", {49, 48, 24, 36}},
    {"FragmentedMp4WithUuidBeforeMovie", "seek-frag-uuid.mp4", {74, 73}},
    {"WebmVp9BrokenFrame", "seek-vp9-broken.webm", {30, 31, 34}},
    {"MatroskaWithVobSub", "seek-vobsub.mkv", {24, 36}},
    {"MatroskaWithPgs", "seek-pgs.mkv", {24, 36}},
    {"Mp4TwoHevcTracks", "seek-hevc-two-tracks.mp4", {24, 36}},
    {"Mp4UnannouncedFragments", "seek-frag-unannounced.mp4", {11, 12, 74}},
    {"Mp4SlowMotionAfterAnEmptyEdit", "seek-slowmo-edit.mp4", {0, 1, 59}},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryFrameSeek, MoxTest::AtEveryThreadCount(kEveryFrameCases),
                         MoxTest::CaseAtThreadsName());

class LastGroupSeek : public MoxTest::AtThreadCount<EveryFrameCase> {};

// Back from the end (as after playing to it) to each of the last frames, then reading on: every frame
// to the end comes with the straight decode's picture, also those the decoder gives only when it starts
// before the last group's key frame.
TEST_P(LastGroupSeek, ReadsOnToTheEnd) {
  RObject<CAssetVideoDecompressor> reader = OpenBegun({"", Row().fixture, 0});
  ASSERT_TRUE(reader);
  const std::map<int64_t, uint64_t> sums = StraightDecode(reader.get());
  ASSERT_GE(sums.size(), Row().minFrames);
  for (size_t back = 1; back <= 6; ++back) {
    const int64_t start = std::prev(sums.end(), long(back))->first;
    const std::string how = "back to frame " + std::to_string(sums.size() - back);
    ExpectFrameAt(reader.get(), sums, start, how.c_str());
    ExpectReadingOn(reader.get(), sums, start, sums.size(), how.c_str());
    if (HasFailure()) return;
  }
}

const EveryFrameCase kLastGroupCases[] = {
    {"Mp4OpenGopsOfThreeFrames", "seek-ibb-open-gop.mp4", {}},
    {"Mp4TwelveFramesInOpenGopsWithAnEditList", "seek-iibbibb-edit.mp4", {}, 12},
    {"TransportStreamHevcOpenGop", "seek-hevc.ts", {}},
    {"Mp4TwoHevcTracks", "seek-hevc-two-tracks.mp4", {}},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, LastGroupSeek, MoxTest::AtEveryThreadCount(kLastGroupCases),
                         MoxTest::CaseAtThreadsName());

class FrameThreads : public ::testing::TestWithParam<int> {
 private:
  MoxTest::FixedDecoderThreads threads_{GetParam()};
};

// The reader decodes on frame threads with non-reference frames before a target skipped: at every
// thread count its straight decode and its exact seeks give the pictures of a decode on one thread with
// nothing skipped, also after a damaged picture, whose failure the threads after it report late.
TEST_P(FrameThreads, SeeksAndStraightDecodesGiveThePicturesOfASingleThreadDecode) {
  for (const char* fixture :
       {"seek-h264.mp4", "seek-hevc.ts", "seek-vp9.webm", "decode-mpeg2i.ts", "seek-vp9-broken.webm"}) {
    SCOPED_TRACE(fixture);
    const MoxTest::StraightFrames single = MoxTest::SingleThreadDecode(MoxTest::Fixture(fixture), 0);
    RObject<CAssetVideoDecompressor> reader = OpenBegun({"", fixture, 0});
    ASSERT_TRUE(reader);
    const std::map<int64_t, uint64_t> threaded = StraightDecode(reader.get());
    ASSERT_EQ(threaded.size(), single.sums.size());
    ASSERT_GT(threaded.size(), 20u);
    // By frame order: the reader counts in the indexer's units.
    std::map<int64_t, uint64_t> sums;
    for (auto a = threaded.begin(), b = single.sums.begin(); a != threaded.end(); ++a, ++b) {
      EXPECT_EQ(a->second, b->second) << "frame " << a->first << " of the straight decode";
      sums.emplace(a->first, b->second);
    }
    std::mt19937_64 rng(22);
    std::uniform_int_distribution<int64_t> pick(0, sums.rbegin()->first);
    for (int i = 0; i < 20; ++i) ExpectFrameAt(reader.get(), sums, pick(rng), "target");
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, FrameThreads, ::testing::ValuesIn(MoxTest::kDecoderThreadCounts),
                         [](const auto& info) { return MoxTest::ThreadsName(info.param); });

// Limiting the threads starts the decoder again: set before the first read (as the player does,
// between asking for the formats and beginning) or in the middle of reading, the reader goes on with
// the frame it would have given next and the pictures of a one-thread decode.
TEST(CAssetVideoDecompressor, ThreadLimitKeepsThePlaceAndThePictures) {
  const MoxTest::StraightFrames single = MoxTest::SingleThreadDecode(MoxTest::Fixture("seek-h264.mp4"), 0);
  ASSERT_GT(single.sums.size(), 20u);
  std::vector<uint64_t> want;
  for (const auto& [time, sum] : single.sums) want.push_back(sum);
  const auto sumsOf = [](const std::map<int64_t, uint64_t>& sums) {
    std::vector<uint64_t> out;
    for (const auto& [time, sum] : sums) out.push_back(sum);
    return out;
  };
  {
    SCOPED_TRACE("before the first read");
    RObject<CAssetReader2> asset = tavrel::test::OpenFixture("seek-h264.mp4");
    ASSERT_TRUE(asset && asset->WaitForIndexer(20000) == kOK);
    RObject<CAssetVideoDecompressor> reader(asset->CreateDecompressedVideoReader(0));
    ASSERT_TRUE(reader);
    RObject<CValueList<unsigned>> formats(reader->GetOutputFormats());
    ASSERT_EQ(reader->SetDecoderThreads(1), kOK);
    ASSERT_EQ(reader->SetOutputFormat(formats->GetHead()->value->Get()), kOK);
    ASSERT_EQ(reader->Begin(), kOK);
    EXPECT_EQ(sumsOf(StraightDecode(reader.get())), want);
  }
  for (int32_t threads : {1, 2, 8, 16, 0}) {
    SCOPED_TRACE(threads);
    RObject<CAssetVideoDecompressor> reader = OpenBegun({"", "seek-h264.mp4", 0});
    ASSERT_TRUE(reader);
    std::vector<uint64_t> got;
    int64_t next = -1;
    for (int i = 0; i < 7; ++i) {
      RObject<CVideoSample> s;
      ASSERT_EQ(reader->ReadSample(*&s), kOK);
      RObject<CMediaSampleDataReference> data(s->GetDataReference());
      got.push_back(MoxTest::PictureChecksum(data.get()));
      next = reader->GetNextPosition();
    }
    ASSERT_EQ(reader->SetDecoderThreads(threads), kOK);
    EXPECT_EQ(reader->GetNextPosition(), next);
    const std::map<int64_t, uint64_t> rest = StraightDecode(reader.get());
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.begin()->first, next);
    for (uint64_t sum : sumsOf(rest)) got.push_back(sum);
    EXPECT_EQ(got, want);
    // Exact seeks decode on the new decoder.
    const auto frame = std::next(rest.begin(), 8);
    ASSERT_EQ(reader->Seek(frame->first, false), kOK);
    RObject<CVideoSample> s;
    ASSERT_EQ(reader->ReadSample(*&s), kOK);
    EXPECT_EQ(s->GetTime(), frame->first);
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    EXPECT_EQ(MoxTest::PictureChecksum(data.get()), frame->second);
  }
}

// A thread count given when the reader is made needs no second start of the decoder, as a later limit
// does, and gives the pictures of a one-thread decode.
TEST(CAssetVideoDecompressor, ThreadsChosenAtCreationStartTheDecoderOnce) {
  const MoxTest::StraightFrames single = MoxTest::SingleThreadDecode(MoxTest::Fixture("seek-h264.mp4"), 0);
  ASSERT_GT(single.sums.size(), 20u);
  std::vector<uint64_t> want;
  for (const auto& [time, sum] : single.sums) want.push_back(sum);
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture("seek-h264.mp4");
  ASSERT_TRUE(asset && asset->WaitForIndexer(20000) == kOK);

  RObject<CAssetVideoDecompressor> one(asset->CreateDecompressedVideoReader(0, 1));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->GetDecoderThreads(), 1);
  ASSERT_EQ(one->Begin(), kOK);
  std::vector<uint64_t> got;
  for (const auto& [time, sum] : StraightDecode(one.get())) got.push_back(sum);
  EXPECT_EQ(got, want);
  EXPECT_EQ(one->GetDecoderStarts(), 1);

  RObject<CAssetVideoDecompressor> two(asset->CreateDecompressedVideoReader(0, 2));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->GetDecoderThreads(), 2);
  RObject<CAssetVideoDecompressor> later(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(later);
  EXPECT_GE(later->GetDecoderThreads(), 1);
  ASSERT_EQ(later->SetDecoderThreads(1), kOK);
  EXPECT_EQ(later->GetDecoderThreads(), 1);
  EXPECT_EQ(later->GetDecoderStarts(), 2);
}

// Reading on in BGRA converts each next picture ahead on a thread of its own: the pictures are those of
// a conversion at the read (the first read after a seek converts there), and so are those read after
// seeks that leave a conversion ahead unused, forwards and backwards.
TEST(CAssetVideoDecompressor, PicturesConvertedAheadAreThoseConvertedAtTheRead) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture("seek-h264.mp4");
  ASSERT_TRUE(asset && asset->WaitForIndexer(20000) == kOK);
  RObject<CAssetVideoDecompressor> straight(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(straight && straight->SetOutputFormat(FourCC("BGRA")) == kOK && straight->Begin() == kOK);
  const std::map<int64_t, uint64_t> ahead = StraightDecode(straight.get());
  ASSERT_GT(ahead.size(), 20u);

  RObject<CAssetVideoDecompressor> single(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(single && single->SetOutputFormat(FourCC("BGRA")) == kOK && single->Begin() == kOK);
  std::map<int64_t, uint64_t> atRead;
  for (const auto& [time, sum] : ahead) {
    ASSERT_EQ(single->Seek(time, false), kOK);
    RObject<CVideoSample> s;
    ASSERT_EQ(single->ReadSample(*&s), kOK);
    ASSERT_TRUE(s);
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    atRead.emplace(s->GetTime(), MoxTest::PictureChecksum(data.get()));
  }
  EXPECT_EQ(atRead, ahead);

  // Three reads on (the third converted ahead), then a seek elsewhere, backwards reads and forwards again.
  RObject<CAssetVideoDecompressor> mixed(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(mixed && mixed->SetOutputFormat(FourCC("BGRA")) == kOK && mixed->Begin() == kOK);
  const std::vector<int64_t> times = [&] {
    std::vector<int64_t> v;
    for (const auto& entry : ahead) v.push_back(entry.first);
    return v;
  }();
  auto readOne = [&](const char* how) {
    RObject<CVideoSample> s;
    const Status st = mixed->ReadSample(*&s);
    EXPECT_EQ(st, kOK) << how;
    if (st != kOK || !s) return;
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    const auto want = ahead.find(s->GetTime());
    ASSERT_NE(want, ahead.end()) << how << " at " << s->GetTime();
    EXPECT_EQ(MoxTest::PictureChecksum(data.get()), want->second) << how << " at " << s->GetTime();
  };
  for (int i = 0; i < 3; ++i) readOne("reading on from the start");
  ASSERT_EQ(mixed->Seek(times[times.size() / 2], false), kOK);
  for (int i = 0; i < 4; ++i) readOne("reading on after a seek");
  ASSERT_EQ(mixed->SetDirection(-1), kOK);
  for (int i = 0; i < 3; ++i) readOne("reading backwards");
  ASSERT_EQ(mixed->SetDirection(1), kOK);
  for (int i = 0; i < 4; ++i) readOne("reading on again");
}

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

// Readers open the file again with a demuxer of their own, which reads no packet before they ask and
// so may not know where a stream starts (Matroska, whose video here starts 21 ms after its sound):
// they count from the start the asset reader found, and their frames have the times of the index.
TEST(CAssetVideoDecompressor, FramesHaveTheTimesOfTheIndex) {
  for (const char* fixture : {"seek-h264-aac.mkv", "seek-hevc-aac.mkv"}) {
    SCOPED_TRACE(fixture);
    RObject<CAssetReader2> asset = tavrel::test::OpenFixture(fixture);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
    RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
    ASSERT_TRUE(indexer && indexer->GetIndex());
    std::vector<int64_t> indexed;
    MediaIndexEntry entry;
    for (size_t i = 0; indexer->GetIndex()->GetEntry(i, entry); ++i) indexed.push_back(entry.pts);
    std::sort(indexed.begin(), indexed.end());
    ASSERT_GT(indexed.size(), 20u);
    EXPECT_EQ(indexed.front(), 0);

    RObject<CAssetVideoDecompressor> decoded(asset->CreateDecompressedVideoReader(0));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->Begin(), kOK);
    ASSERT_EQ(decoded->Seek(0, true), kOK);
    EXPECT_EQ(decoded->GetNextPosition(), 0);
    std::vector<int64_t> times;
    for (const auto& [time, sum] : StraightDecode(decoded.get())) times.push_back(time);
    EXPECT_EQ(times, indexed);

    RObject<CAssetVideoIndexer> compressed(asset->CreateCompressedVideoReader(0));
    ASSERT_TRUE(compressed);
    ASSERT_EQ(compressed->Begin(), kOK);
    times.clear();
    RObject<CVideoSample> s;
    while (compressed->ReadSample(*&s) == kOK && s) {
      times.push_back(s->GetTime());
      s.SafeRelease();
    }
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, indexed);
  }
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
