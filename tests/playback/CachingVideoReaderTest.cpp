#include "playback/CachingVideoReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "PlayerTestKit.h"

using namespace Quillmarsh::Mox;
using Tavrel::CachingVideoReader;

namespace tavrel::test {
namespace {

constexpr int64_t kFrame = 100;
constexpr int64_t kGop = 10;  // a key frame every ten frames

class CachingReader : public ::testing::Test {
 protected:
  void Make(size_t frames) {
    inner = MoxPtr<SyntheticVideoReader>::Create(100, kFrame, 3000);
    ASSERT_EQ(inner->Begin(), kOK);
    cache = MoxPtr<CachingVideoReader>::FromReturned(CachingVideoReader::Create(
        inner.get(), [](int64_t t) { return t / (kGop * kFrame) * (kGop * kFrame); },
        frames * (sizeof(CVideoSample) + 32)));
    ASSERT_TRUE(cache);
    ASSERT_EQ(cache->Begin(), kOK);
  }
  int64_t Read() {
    MoxPtr<CVideoSample> s;
    if (cache->ReadSample(*&s) != kOK || !s) return -2;
    return s->GetTime() / kFrame;
  }

  MoxPtr<SyntheticVideoReader> inner;
  MoxPtr<CachingVideoReader> cache;
};

TEST_F(CachingReader, ASeekKeepsTheFramesFromItsKeyFrameAndStepsBackTakeThem) {
  Make(64);
  ASSERT_EQ(cache->Seek(24 * kFrame + 5), kOK);
  EXPECT_EQ(cache->GetNextPosition(), 24 * kFrame);
  EXPECT_EQ(inner->reads.load(), 5);  // frames 20 to 24
  EXPECT_EQ(Read(), 24);
  // Stepping back as the player does: a seek one unit before the frame, then one read.
  for (int64_t frame = 23; frame >= 20; --frame) {
    ASSERT_EQ(cache->Seek(frame * kFrame + kFrame - 1), kOK);
    EXPECT_EQ(Read(), frame);
  }
  EXPECT_EQ(inner->reads.load(), 5);
  // Past the cache's start the group before is decoded once, and kept.
  ASSERT_EQ(cache->Seek(19 * kFrame), kOK);
  EXPECT_EQ(Read(), 19);
  EXPECT_EQ(inner->reads.load(), 15);
  ASSERT_EQ(cache->Seek(12 * kFrame), kOK);
  EXPECT_EQ(Read(), 12);
  EXPECT_EQ(inner->reads.load(), 15);
}

TEST_F(CachingReader, ReadsBackwardsInOrderAcrossGroups) {
  Make(64);
  ASSERT_EQ(cache->Seek(23 * kFrame), kOK);
  ASSERT_EQ(cache->SetDirection(-1), kOK);
  std::vector<int64_t> frames;
  for (int i = 0; i < 10; ++i) frames.push_back(Read());
  EXPECT_EQ(frames, std::vector<int64_t>({23, 22, 21, 20, 19, 18, 17, 16, 15, 14}));
  EXPECT_EQ(inner->reads.load(), 4 + 10);
}

TEST_F(CachingReader, ForwardReadsStreamAndAFullCacheDropsTheFarthestFrame) {
  Make(8);
  ASSERT_EQ(cache->Seek(0), kOK);
  for (int64_t frame = 0; frame < 30; ++frame) ASSERT_EQ(Read(), frame);
  EXPECT_EQ(inner->reads.load(), 30);  // one decode per frame, no seeks back
  EXPECT_EQ(cache->CachedFrames(), 8u);
  // The eight frames before the position are the ones kept.
  const int reads = inner->reads.load();
  ASSERT_EQ(cache->Seek(22 * kFrame), kOK);
  EXPECT_EQ(Read(), 22);
  EXPECT_EQ(inner->reads.load(), reads);
}

// Seeks that the cache serves leave the inner reader elsewhere; turning the cache off (as playing
// does) goes on from the frame read last all the same.
struct OffRow {
  const char* name;
  std::vector<int64_t> seeks;  // frames
};

class CachingOff : public CachingReader, public ::testing::WithParamInterface<OffRow> {};

TEST_P(CachingOff, ReadsGoOnAfterTheFrameReadLast) {
  Make(64);
  for (int64_t frame : GetParam().seeks) {
    ASSERT_EQ(cache->Seek(frame * kFrame), kOK) << frame;
    ASSERT_EQ(Read(), frame);
  }
  const int64_t shown = GetParam().seeks.back();
  cache->SetCaching(false);
  EXPECT_EQ(cache->GetNextPosition(), (shown + 1) * kFrame);
  EXPECT_EQ(Read(), shown + 1);
  EXPECT_EQ(Read(), shown + 2);
  EXPECT_EQ(Read(), shown + 3);
}

INSTANTIATE_TEST_SUITE_P(Chains, CachingOff,
                         ::testing::Values(OffRow{"BackToACachedFrame", {20, 40, 20}},
                                           OffRow{"BackFromTheLastFrame", {20, 99, 20}},
                                           OffRow{"ForwardToACachedFrame", {60, 10, 60}}),
                         [](const ::testing::TestParamInfo<OffRow>& info) { return std::string(info.param.name); });

TEST_F(CachingReader, TheEndIsEndOfData) {
  Make(8);
  EXPECT_EQ(cache->Seek(100 * kFrame), kEndOfData);
  MoxPtr<CVideoSample> s;
  EXPECT_EQ(cache->ReadSample(*&s), kEndOfData);
}

}  // namespace
}  // namespace tavrel::test
