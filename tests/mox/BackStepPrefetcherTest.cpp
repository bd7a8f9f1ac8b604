#include "mox/internal/BackStepPrefetcher.h"

#include <gtest/gtest.h>

#include <iterator>

#include "DecoderThreadCounts.h"
#include "MoxTestMedia.h"
#include "SingleThreadDecode.h"

using namespace Quillmarsh::Mox;

namespace {

struct PrefetchCase {
  const char* name;
  const char* fixture;
};

// Test names and failures name the case.
void PrintTo(const PrefetchCase& c, std::ostream* os) { *os << c.name; }

// Each case at every decoder thread count.
class BackStepPrefetch : public MoxTest::AtThreadCount<PrefetchCase> {
 protected:
  void SetUp() override {
    path_ = MoxTest::Fixture(Row().fixture);
    straight_ = MoxTest::SingleThreadDecode(path_, 0);
    ASSERT_GT(straight_.sums.size(), 40u);
  }
  // The time of the nth frame of the straight decode.
  int64_t Frame(size_t n) const { return std::next(straight_.sums.begin(), long(n))->first; }
  // The stretch before `before`: frames of the straight decode, with its pictures, ending right before
  // it, no more than maxFrames.
  void ExpectStretch(const std::deque<Av::DecodedFrame>& stretch, int64_t before, size_t maxFrames) {
    ASSERT_FALSE(stretch.empty());
    EXPECT_LE(stretch.size(), maxFrames);
    auto want = straight_.sums.find(before);
    ASSERT_NE(want, straight_.sums.begin());
    for (auto it = stretch.rbegin(); it != stretch.rend(); ++it) {
      ASSERT_NE(want, straight_.sums.begin()) << "a frame before the first";
      --want;
      ASSERT_EQ(it->time, want->first) << "frames run on without a gap up to " << before;
      EXPECT_EQ(MoxTest::FrameChecksum(it->frame.get()), want->second) << "frame " << it->time;
    }
  }
  std::string path_;
  MoxTest::StraightFrames straight_;
};

// Ends mid-group, right after a key frame, on a key frame and near the start: the worker decodes from
// the key frame before, with frames it does not keep skipped where the codec allows.
TEST_P(BackStepPrefetch, GivesTheFramesRightBeforeTheTimeWithTheStraightPictures) {
  Av::BackStepPrefetcher prefetcher(path_, 0, straight_.clock);
  for (size_t end : {size_t(60), size_t(49), size_t(48), size_t(36), size_t(5)}) {
    const int64_t before = Frame(end);
    prefetcher.Request(before, size_t(1) << 30, 10);
    EXPECT_EQ(prefetcher.Requested(), before);
    std::deque<Av::DecodedFrame> stretch;
    ASSERT_TRUE(prefetcher.Take(before, stretch)) << "before frame " << end;
    ExpectStretch(stretch, before, end < 10 ? end : 10);
    EXPECT_EQ(prefetcher.Requested(), -1) << "taken";
  }
}

const PrefetchCase kPrefetchCases[] = {
    {"Mp4H264", "seek-h264.mp4"},
    {"TransportStreamHevcOpenGop", "seek-hevc.ts"},
    {"WebmVp9", "seek-vp9.webm"},
    {"MxfMpeg2", "seek-mpeg2.mxf"},
    // One picture's data overwritten (the 30th): the stretches before frames 36 and 48 run over it.
    {"WebmVp9BrokenFrame", "seek-vp9-broken.webm"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, BackStepPrefetch, MoxTest::AtEveryThreadCount(kPrefetchCases),
                         MoxTest::CaseAtThreadsName());

TEST(BackStepPrefetcher, KeepsTheLatestFramesWithinTheByteBound) {
  const std::string path = MoxTest::Fixture("seek-h264.mp4");
  const MoxTest::StraightFrames straight = MoxTest::SingleThreadDecode(path, 0);
  ASSERT_GT(straight.sums.size(), 40u);
  Av::BackStepPrefetcher prefetcher(path, 0, straight.clock);
  const int64_t before = std::next(straight.sums.begin(), 30)->first;
  const size_t picture = 160 * 120 * 3 / 2;
  for (size_t bytes : {picture * 5 / 2, size_t(1)}) {
    prefetcher.Request(before, bytes, 48);
    std::deque<Av::DecodedFrame> stretch;
    ASSERT_TRUE(prefetcher.Take(before, stretch));
    EXPECT_EQ(stretch.size(), bytes > picture ? 2u : 1u) << "at least one frame";
    EXPECT_EQ(stretch.back().time, std::next(straight.sums.begin(), 29)->first);
  }
}

TEST(BackStepPrefetcher, OnlyTheCurrentRequestIsTaken) {
  const std::string path = MoxTest::Fixture("seek-h264.mp4");
  const MoxTest::StraightFrames straight = MoxTest::SingleThreadDecode(path, 0);
  ASSERT_GT(straight.sums.size(), 40u);
  const int64_t a = std::next(straight.sums.begin(), 40)->first;
  const int64_t b = std::next(straight.sums.begin(), 20)->first;
  Av::BackStepPrefetcher prefetcher(path, 0, straight.clock);
  std::deque<Av::DecodedFrame> stretch;
  EXPECT_FALSE(prefetcher.Take(a, stretch)) << "nothing asked for";
  prefetcher.Request(a, size_t(1) << 30, 8);
  prefetcher.Request(b, size_t(1) << 30, 8);
  EXPECT_FALSE(prefetcher.Take(a, stretch)) << "replaced";
  ASSERT_TRUE(prefetcher.Take(b, stretch));
  EXPECT_EQ(stretch.back().time, std::next(straight.sums.begin(), 19)->first);
  prefetcher.Request(a, size_t(1) << 30, 8);
  prefetcher.Cancel();
  EXPECT_EQ(prefetcher.Requested(), -1);
  EXPECT_FALSE(prefetcher.Take(a, stretch));
  // Before the first frame there is nothing to decode.
  prefetcher.Request(straight.sums.begin()->first, size_t(1) << 30, 8);
  EXPECT_FALSE(prefetcher.Take(straight.sums.begin()->first, stretch));
}

TEST(BackStepPrefetcher, EndsWhileTheWorkerDecodesAndWithAFileThatWillNotOpen) {
  const std::string path = MoxTest::Fixture("seek-h264.mp4");
  const MoxTest::StraightFrames straight = MoxTest::SingleThreadDecode(path, 0);
  ASSERT_GT(straight.sums.size(), 40u);
  {
    Av::BackStepPrefetcher prefetcher(path, 0, straight.clock);
    prefetcher.Request(straight.sums.rbegin()->first, size_t(1) << 30, 48);
  }  // the destructor stops the worker mid-stretch
  Av::BackStepPrefetcher missing(MoxTest::Fixture("no-such-file.mp4"), 0, straight.clock);
  missing.Request(std::next(straight.sums.begin(), 30)->first, size_t(1) << 30, 8);
  std::deque<Av::DecodedFrame> stretch;
  EXPECT_FALSE(missing.Take(std::next(straight.sums.begin(), 30)->first, stretch));
}

}  // namespace
