#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "PlayerTestKit.h"
#include "support/WaitLimit.h"
#include "playback/CachingVideoReader.h"

using namespace Quillmarsh::Mox;
using Tavrel::CachingVideoReader;

namespace tavrel::test {
namespace {

constexpr int64_t kAheadFrame = 100;
constexpr int64_t kAheadGop = 10;  // a key frame every ten frames
// What one synthetic 4x2 picture costs the cache.
constexpr size_t kAheadFrameBytes = sizeof(CVideoSample) + 32;

// Polls a condition another thread makes true, up to the wait limit.
bool Eventually(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class LookAheadCache : public ::testing::Test {
 protected:
  // A cache of `frames` pictures that the look-ahead may grow by `budget` pictures; the look-ahead's
  // reader is `own` (none when `withReader` is false).
  void Make(size_t frames, size_t budget, bool withReader = true) {
    inner = MoxPtr<SyntheticVideoReader>::Create(100, kAheadFrame, 3000);
    ASSERT_EQ(inner->Begin(), kOK);
    own = MoxPtr<SyntheticVideoReader>::Create(100, kAheadFrame, 3000);
    ASSERT_EQ(own->Begin(), kOK);
    cache = MoxPtr<CachingVideoReader>::FromReturned(CachingVideoReader::Create(
        inner.get(), [](int64_t t) { return t / (kAheadGop * kAheadFrame) * (kAheadGop * kAheadFrame); },
        frames * kAheadFrameBytes));
    ASSERT_TRUE(cache);
    cache->SetLookAhead(
        [this, withReader]() {
          ++made;
          MoxPtr<CAssetVideoReader> reader;
          if (withReader) reader.Acquire(own.get());
          return reader;
        },
        budget * kAheadFrameBytes);
    ASSERT_EQ(cache->Begin(), kOK);
  }
  // The frame read, or -2.
  int64_t Read() {
    MoxPtr<CVideoSample> s;
    if (cache->ReadSample(*&s) != kOK || !s) return -2;
    last = s;
    return s->GetTime() / kAheadFrame;
  }
  // A step back as the player makes it: a seek one unit before the frame shown, then one read.
  int64_t StepBack(int64_t shown) {
    if (cache->Seek(shown * kAheadFrame - 1) != kOK) return -2;
    return Read();
  }
  bool Settled() {
    return Eventually([this] { return cache->LookAheadIdle(); });
  }

  std::atomic<int> made{0};
  MoxPtr<SyntheticVideoReader> inner;
  MoxPtr<SyntheticVideoReader> own;
  MoxPtr<CVideoSample> last;
  MoxPtr<CachingVideoReader> cache;  // last: its worker ends before the readers it uses
};

TEST_F(LookAheadCache, AStepBackAcrossAKeyFrameTakesTheGroupDecodedAhead) {
  Make(64, 10);
  ASSERT_EQ(cache->Seek(24 * kAheadFrame + 5), kOK);
  ASSERT_EQ(Read(), 24);
  EXPECT_FALSE(cache->LookingAhead());  // a seek alone does not start it
  ASSERT_EQ(StepBack(24), 23);
  EXPECT_TRUE(cache->LookingAhead());
  ASSERT_TRUE(Settled()) << "the look-ahead did not finish the group before";
  EXPECT_EQ(own->reads.load(), 10);  // frames 10 to 19, from their key frame
  for (int64_t frame = 22; frame >= 10; --frame) ASSERT_EQ(StepBack(frame + 1), frame);
  EXPECT_EQ(inner->reads.load(), 5);  // only the first seek's frames 20 to 24
  // From frame 10 the group before that one is decoded ahead in turn.
  ASSERT_TRUE(Settled());
  for (int64_t frame = 9; frame >= 0; --frame) ASSERT_EQ(StepBack(frame + 1), frame);
  EXPECT_EQ(inner->reads.load(), 5);
  EXPECT_EQ(last->GetFrameNumber(), 0);
}

TEST_F(LookAheadCache, APauseDecodesTheFramesBeforeTheOneShown) {
  Make(64, 10);
  ASSERT_EQ(cache->Seek(0), kOK);
  cache->SetCaching(false);  // playing
  for (int64_t frame = 0; frame < 25; ++frame) ASSERT_EQ(Read(), frame);
  EXPECT_EQ(made.load(), 0);
  const int reads = inner->reads.load();
  cache->SetCaching(true);  // paused on frame 24, which the player offers back
  cache->Offer(last.get(), 24 * kAheadFrame);
  EXPECT_TRUE(cache->LookingAhead());
  ASSERT_TRUE(Settled());
  for (int64_t frame = 23; frame >= 10; --frame) ASSERT_EQ(StepBack(frame + 1), frame);
  EXPECT_EQ(inner->reads.load(), reads);
}

TEST_F(LookAheadCache, ReadingAndSteppingForwardsNeverStartIt) {
  Make(64, 10);
  ASSERT_EQ(cache->Seek(3 * kAheadFrame), kOK);
  for (int64_t frame = 3; frame < 30; ++frame) ASSERT_EQ(Read(), frame);
  for (int64_t frame = 30; frame < 40; ++frame) {
    ASSERT_EQ(cache->Seek(frame * kAheadFrame), kOK);
    ASSERT_EQ(Read(), frame);
  }
  cache->SetCaching(false);
  for (int64_t frame = 40; frame < 60; ++frame) ASSERT_EQ(Read(), frame);
  EXPECT_FALSE(cache->LookingAhead());
  EXPECT_EQ(made.load(), 0);
  EXPECT_EQ(cache->LookAheadReads(), 0);
  EXPECT_EQ(cache->ByteLimitNow(), 64 * kAheadFrameBytes);
}

// Whatever cancels it, the pass under way ends and none of its frames join the cache.
struct CancelRow {
  const char* name;
  std::function<void(CachingVideoReader&)> cancel;
};

class LookAheadCancel : public LookAheadCache, public ::testing::WithParamInterface<CancelRow> {};

TEST_P(LookAheadCancel, ThePassUnderWayLeavesNothingBehind) {
  Make(64, 10);
  ASSERT_EQ(cache->Seek(24 * kAheadFrame), kOK);
  ASSERT_EQ(Read(), 24);
  own->HoldReads();  // the worker stops inside its first read of frames 10 to 19
  ASSERT_EQ(StepBack(24), 23);
  ASSERT_TRUE(Eventually([this] { return made.load() == 1; }));
  GetParam().cancel(*cache);
  EXPECT_FALSE(cache->LookingAhead());
  EXPECT_EQ(cache->ByteLimitNow(), 64 * kAheadFrameBytes);
  own->ReleaseReads();
  ASSERT_TRUE(Settled());
  EXPECT_LE(own->reads.load(), 1);
  for (int64_t frame = 10; frame < 20; ++frame) EXPECT_FALSE(cache->HoldsFrameAt(frame * kAheadFrame)) << frame;
}

INSTANTIATE_TEST_SUITE_P(Cancels, LookAheadCancel,
                         ::testing::Values(CancelRow{"ASeekFarAway",
                                                     [](CachingVideoReader& c) {
                                                       ASSERT_EQ(c.Seek(80 * kAheadFrame), kOK);
                                                       MoxPtr<CVideoSample> s;
                                                       ASSERT_EQ(c.ReadSample(*&s), kOK);
                                                       EXPECT_EQ(s->GetFrameNumber(), 80);
                                                     }},
                                           CancelRow{"Playing", [](CachingVideoReader& c) { c.SetCaching(false); }}),
                         [](const ::testing::TestParamInfo<CancelRow>& info) { return std::string(info.param.name); });

TEST_F(LookAheadCache, ASeekNearByKeepsItGoing) {
  Make(64, 10);
  ASSERT_EQ(cache->Seek(24 * kAheadFrame), kOK);
  ASSERT_EQ(Read(), 24);
  ASSERT_EQ(StepBack(24), 23);
  ASSERT_EQ(cache->Seek(15 * kAheadFrame), kOK);  // inside the group decoded ahead
  ASSERT_EQ(Read(), 15);
  EXPECT_TRUE(cache->LookingAhead());
  ASSERT_TRUE(Settled());
  // The group before frame 15's is decoded ahead now.
  for (int64_t frame = 14; frame >= 0; --frame) ASSERT_EQ(StepBack(frame + 1), frame);
  EXPECT_LE(inner->reads.load(), 5 + 6);  // frames 20 to 24, and 10 to 15 only if the worker was not there first
}

// A group larger than the budget: the cache never holds more than its limit and the budget, and the
// steps, each after the worker has caught up, still decode nothing on the reader's own thread.
TEST_F(LookAheadCache, TheCacheStaysWithinItsLimitAndTheBudget) {
  Make(8, 4);
  const size_t most = (8 + 4) * kAheadFrameBytes;
  ASSERT_EQ(cache->Seek(29 * kAheadFrame), kOK);
  ASSERT_EQ(Read(), 29);
  const int reads = inner->reads.load();
  for (int64_t frame = 28; frame >= 5; --frame) {
    ASSERT_EQ(StepBack(frame + 1), frame);
    ASSERT_TRUE(Settled()) << frame;
    EXPECT_LE(cache->CachedBytes(), cache->ByteLimitNow()) << frame;
    EXPECT_LE(cache->ByteLimitNow(), most) << frame;
  }
  EXPECT_LE(cache->PeakBytes(), most);
  EXPECT_GT(cache->PeakBytes(), 8 * kAheadFrameBytes);  // the budget was used
  EXPECT_EQ(inner->reads.load(), reads);
  cache->SetCaching(false);
  EXPECT_LE(cache->CachedBytes(), 8 * kAheadFrameBytes);
}

TEST_F(LookAheadCache, WithoutAReaderOfItsOwnTheStepsDecodeAsBefore) {
  Make(64, 10, false);
  ASSERT_EQ(cache->Seek(24 * kAheadFrame), kOK);
  ASSERT_EQ(Read(), 24);
  ASSERT_EQ(StepBack(24), 23);
  ASSERT_TRUE(Eventually([this] { return !cache->LookingAhead(); }));
  for (int64_t frame = 22; frame >= 15; --frame) ASSERT_EQ(StepBack(frame + 1), frame);
  EXPECT_EQ(inner->reads.load(), 5 + 10);  // the group before, on the reader's own thread
  EXPECT_EQ(made.load(), 1);               // not tried again
  ASSERT_EQ(StepBack(15), 14);
  EXPECT_EQ(made.load(), 1);
}

// A pass that cannot read its frames is not tried again for the same frame shown; steps still work.
TEST_F(LookAheadCache, AFailingPassLeavesTheStepsToTheReader) {
  Make(64, 10);
  own->failingFrames = {10};
  ASSERT_EQ(cache->Seek(24 * kAheadFrame), kOK);
  ASSERT_EQ(Read(), 24);
  ASSERT_EQ(StepBack(24), 23);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(own->reads.load(), 1);
  for (int64_t frame = 22; frame >= 15; --frame) ASSERT_EQ(StepBack(frame + 1), frame);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(last->GetFrameNumber(), 15);
}

}  // namespace
}  // namespace tavrel::test
