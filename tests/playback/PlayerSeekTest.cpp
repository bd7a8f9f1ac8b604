// Seeking: the seek task and its poll, seeks that overlap, frames past the video data, the end of the
// stream, backwards reading over a gap, and exact seeks through the real reader.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "PlayerTestKit.h"
#include "mox/MoxFixtures.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "support/LogCapture.h"

using namespace Quillmarsh::Mox;
using Tavrel::PlayState;

namespace tavrel::test {
namespace {

class PlayerSeek : public PlayerFixture {};

TEST_F(PlayerSeek, ASeekDrawsItsFrameAndPausesThere) {
  SetUpPlayer(30);
  player->Seek(FrameTicks(7) + 5);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  EXPECT_TRUE(player->TickClients() & PlayerControllerXp::kTickSeek);
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  ASSERT_EQ(surface->drawn.size(), 1u);
  EXPECT_EQ(surface->drawn[0].time, 7 * kFrameUnits);
  EXPECT_EQ(player->TransportModel()->positionTicks(), FrameTicks(7));
  EXPECT_EQ(player->TransportModel()->frameDurationTicks(), FrameTicks(1));
  // The poll takes itself off on the next tick, and the tracker stops.
  player->tracker->InvokeCallbacks();
  EXPECT_EQ(player->TickClients(), 0u);
  EXPECT_FALSE(player->tracker->tracking);
}

TEST_F(PlayerSeek, ASeekDuringASeekDrawsOnlyTheNewerFrame) {
  SetUpPlayer(30);
  reader->readTime = std::chrono::milliseconds(30);
  LogCapture log;
  player->Seek(FrameTicks(5));
  player->Seek(FrameTicks(12));
  ASSERT_TRUE(FinishSeeking());
  EXPECT_TRUE(log.Contains("attempt to seek while seeking\n"));
  ASSERT_EQ(surface->drawn.size(), 1u);
  EXPECT_EQ(surface->drawn[0].time, 12 * kFrameUnits);
  EXPECT_EQ(player->TransportModel()->positionTicks(), FrameTicks(12));
  EXPECT_EQ(reader->overlaps.load(), 0);
}

TEST_F(PlayerSeek, PastTheVideoInsideTheAudioADatalessFrameOnTheGridIsDrawn) {
  SetUpPlayer(10, /*withAudio=*/true);
  player->TransportModel()->durationTicks = FrameTicks(20);
  player->Seek(FrameTicks(14) + FrameTicks(1) / 2);
  ASSERT_TRUE(FinishSeeking());
  ASSERT_EQ(surface->drawn.size(), 1u);
  EXPECT_EQ(surface->drawn[0].time, 14 * kFrameUnits);
  EXPECT_FALSE(surface->drawn[0].hasData);
  EXPECT_EQ(player->CurrentFrameNumber(), 14);
  EXPECT_EQ(player->TransportModel()->positionTicks(), FrameTicks(14));
}

TEST_F(PlayerSeek, ASeekToTheEndFinishesWithoutATask) {
  SetUpPlayer(10);
  player->Seek(player->EndTicks() + 1000);
  EXPECT_FALSE(player->HasSeekTask());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
}

TEST_F(PlayerSeek, TheEndMarkerReachesTheConsumerOnce) {
  SetUpPlayer(10, /*withAudio=*/true);
  LogCapture log;
  player->Run(1.0);
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(player->VideoEnded() || WaitQueued(1));
    Tick();
  }
  // The audio goes on: the player plays on the clock, and nothing more is drawn or queued.
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Playing);
  EXPECT_TRUE(player->VideoEnded());
  EXPECT_EQ(surface->drawn.size(), 10u);
  EXPECT_EQ(player->QueuedSampleSets(), 0u);
  EXPECT_FALSE(log.Contains("end of stream"));
  player->PostEndOfStream(PlayerControllerXp::kAudioStream);  // on the UI thread: runs at once
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
}

TEST_F(PlayerSeek, BackwardsAnEndOfDataQueuesABlankFrameAndTheStartEndsTheStream) {
  SetUpPlayer(30);
  reader->endOfDataFrames = {6};
  player->Seek(FrameTicks(10));
  ASSERT_TRUE(FinishSeeking());
  player->Run(-1.0);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing);
  const std::vector<int64_t> expected = {9, 8, 7, -1, 5, 4, 3, 2, 1, 0};
  ASSERT_TRUE(WaitQueued(expected.size() + 1));
  for (int64_t frame : expected) {
    Tavrel::VideoSampleSet set;
    ASSERT_TRUE(player->PopVideoSampleSet(set));
    EXPECT_EQ(set.videoSample->GetTime(), frame < 0 ? -1 : frame * kFrameUnits);
  }
  Tavrel::VideoSampleSet marker;
  ASSERT_TRUE(player->PopVideoSampleSet(marker));
  EXPECT_TRUE(player->IsEndMarker(marker));
  player->Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
  EXPECT_EQ(player->QueuedSampleSets(), 0u);
}

TEST_F(PlayerSeek, AFailedPositioningStartsNoTask) {
  SetUpPlayer(30);
  auto failing = MoxPtr<SyntheticVideoReader>::Create(30, kFrameUnits, kScale);  // never begun
  player->SetVideoReader(failing.TypeCast<CAssetVideoReader>());
  LogCapture log;
  player->Seek(FrameTicks(3));
  EXPECT_TRUE(log.Contains("failed to seek video: -19010\n"));
  EXPECT_FALSE(player->HasSeekTask());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
}

// The real reader: frames drawn after exact seeks match a straight decode of the same file.
TEST_F(PlayerSeek, ExactSeeksDrawTheFramesOfAStraightDecode) {
  RObject<CAssetReader2> asset = OpenFixture("quicktime.mov");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  std::map<int64_t, uint64_t> sums;
  {
    RObject<CAssetVideoDecompressor> straight(asset->CreateDecompressedVideoReader(0));
    ASSERT_TRUE(straight && straight->Begin() == kOK);
    for (;;) {
      RObject<CVideoSample> s;
      if (straight->ReadSample(*&s) != kOK || !s) break;
      RObject<CMediaSampleDataReference> data(s->GetDataReference());
      sums.emplace(s->GetTime(), MoxTest::PictureChecksum(data.get()));
    }
  }
  ASSERT_GT(sums.size(), 20u);

  SetUpPlayer(1);
  MoxPtr<CAssetVideoReader> real = MoxPtr<CAssetVideoReader>::FromReturned(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(real && real->Begin() == kOK);
  player->SetVideoReader(real);
  MoxPtr<CVideoProperties> properties = MoxPtr<CVideoProperties>::FromReturned(real->GetProperties());
  const CTimeScale scale(properties->GetTimeScale());
  player->TransportModel()->durationTicks = scale.ToTicks(real->GetEndTime());

  std::mt19937_64 rng(20261215);
  std::uniform_int_distribution<int64_t> pick(0, player->EndTicks() - 1);
  for (int i = 0; i < 50; ++i) {
    const int64_t target = pick(rng);
    auto it = sums.upper_bound(scale.FromTicks(target));
    ASSERT_NE(it, sums.begin());
    --it;
    const size_t before = surface->drawn.size();
    player->Seek(target);
    ASSERT_TRUE(FinishSeeking()) << "target " << target;
    ASSERT_EQ(player->CurrentFrameTime(), it->first) << "target " << target;
    // A seek onto the frame on screen draws nothing new.
    if (surface->drawn.size() > before) {
      EXPECT_EQ(surface->drawn.back().checksum, it->second) << "target " << target;
    }
    EXPECT_TRUE(surface->drawn.back().hasData);
    EXPECT_EQ(surface->drawn.back().time, it->first);
  }
}

}  // namespace
}  // namespace tavrel::test
