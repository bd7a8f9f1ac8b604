// The trim marks and the scrubber on a synthetic 30 fps video: where mark in and mark out put the
// trim points, a drag that keeps only its newest seek waiting, the resume after a scrub, and the
// trim-handle drags with their limits and the snap at the release.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakePointerTracker.h"
#include "PlayerTestKit.h"
#include "media/presentation/SPresentation.h"
#include "playback/CachingVideoReader.h"

using Tavrel::PlayState;

namespace tavrel::test {
namespace {

using TrimHandle = PlayerControllerXp::TrimHandle;

// 300 frames (10 s) in edit mode, trimmed to frames 10..100 unless a test says otherwise; the last
// seekable position is frame 299.
class PlayerScrub : public PlayerFixture {
 protected:
  void SetUp() override {
    SetUpPlayer(300);
    presentation = Zell::DCreate<SPresentation>();
    presentation->trimIn = FrameTicks(10);
    presentation->trimOut = FrameTicks(100);
    player->SetPresentation(presentation, PlayerControllerXp::kEditMode);
    pointer = std::make_shared<FakePointerTracker>();
    player->SetScrubberTracker(pointer);
  }
  void ShowFrame(int64_t frame) {
    player->Seek(FrameTicks(frame));
    ASSERT_TRUE(FinishSeeking());
  }
  // The frame a pointer fraction lands on.
  int64_t FrameAt(double fraction) const {
    return int64_t(double(player->LastSeekableTicks()) * fraction) / FrameTicks(1);
  }

  std::shared_ptr<SPresentation> presentation;
  std::shared_ptr<FakePointerTracker> pointer;
};

// --- Marks ---

TEST_F(PlayerScrub, MarkInAtTheVeryEndKeepsOneFrameBeforeTheDuration) {
  presentation->trimOut = SPresentation::kNoTrimOut;
  player->SeekToTicks(std::numeric_limits<int64_t>::max());
  ASSERT_TRUE(FinishSeeking());
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Finished);
  ASSERT_EQ(player->CurrentFrameTime(), 299 * kFrameUnits);  // the end shows the last frame
  player->MarkIn();
  EXPECT_EQ(presentation->trimIn(), FrameTicks(299));
  EXPECT_EQ(presentation->trimOut(), FrameTicks(300));
}

TEST_F(PlayerScrub, MarkInAtOrAfterTheOutPointMovesItOneFrameOn) {
  ShowFrame(100);
  player->MarkIn();
  EXPECT_EQ(presentation->trimIn(), FrameTicks(100));
  EXPECT_EQ(presentation->trimOut(), FrameTicks(101));
}

TEST_F(PlayerScrub, MarkOutIsTheEndOfTheFrameShownAndPushesTheInPointBack) {
  ShowFrame(50);
  player->MarkOut();
  EXPECT_EQ(presentation->trimIn(), FrameTicks(10));
  EXPECT_EQ(presentation->trimOut(), FrameTicks(51));
  ShowFrame(5);
  player->MarkOut();
  EXPECT_EQ(presentation->trimOut(), FrameTicks(6));
  EXPECT_EQ(presentation->trimIn(), FrameTicks(5));
}

TEST_F(PlayerScrub, MarkOutBeforeTheFirstFrameEndsIsOneFrame) {
  presentation->trimIn = 0;
  // Nothing drawn yet: the clock at 0 counts.
  player->MarkOut();
  EXPECT_EQ(presentation->trimOut(), FrameTicks(1));
  EXPECT_EQ(presentation->trimIn(), 0);
}

TEST_F(PlayerScrub, MarksOutsideEditModeChangeNothing) {
  player->SetPresentation(presentation, Quillmarsh::Mox::FourCC("insp"));
  ShowFrame(50);
  player->MarkIn();
  player->MarkOut();
  EXPECT_EQ(presentation->trimIn(), FrameTicks(10));
  EXPECT_EQ(presentation->trimOut(), FrameTicks(100));
}

// --- Scrubbing ---

TEST_F(PlayerScrub, AFastDragKeepsOnlyTheNewestSeekWaiting) {
  pointer->fraction = 0.5;
  player->BeginScrub();
  EXPECT_TRUE(pointer->capturing);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  for (double fraction : {0.6, 0.7, 0.8}) {
    pointer->fraction = fraction;
    player->DragScrub();
    EXPECT_EQ(player->TransportModel()->PendingActionCount(), 1u);
  }
  player->ReleaseScrub();
  EXPECT_FALSE(pointer->capturing);
  // The release at the same place adds no seek, only the end of the scrub.
  EXPECT_EQ(player->TransportModel()->PendingActionCount(), 2u);
  ASSERT_TRUE(FinishSeeking());
  ASSERT_EQ(surface->drawn.size(), 2u);
  EXPECT_EQ(surface->drawn[0].time, FrameAt(0.5) * kFrameUnits);
  EXPECT_EQ(surface->drawn[1].time, FrameAt(0.8) * kFrameUnits);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_EQ(player->TransportModel()->PendingActionCount(), 0u);
  // Marks are left alone without a handle.
  EXPECT_EQ(presentation->trimIn(), FrameTicks(10));
  EXPECT_EQ(presentation->trimOut(), FrameTicks(100));
}

// Over a frame cache with a key frame each second (30 frames), as the player reads a file.
class PlayerScrubOverKeyFrames : public PlayerScrub {
 protected:
  void SetUp() override {
    PlayerScrub::SetUp();
    player->SetPresentation(presentation, Quillmarsh::Mox::FourCC("insp"));
    cache = MoxPtr<Tavrel::CachingVideoReader>::FromReturned(Tavrel::CachingVideoReader::Create(
        reader.get(), [](int64_t time) { return time / (30 * kFrameUnits) * (30 * kFrameUnits); }));
    ASSERT_TRUE(cache);
    cache->Begin();
    player->SetVideoReader(
        MoxPtr<Quillmarsh::Mox::CAssetVideoReader>(cache.TypeCast<Quillmarsh::Mox::CAssetVideoReader>()));
  }
  int64_t TargetAt(double fraction) const { return int64_t(double(player->LastSeekableTicks()) * fraction); }
  // Lets the clock pass the rest and runs one refresh.
  void Rest() {
    clock->Advance(int64_t(PlayerControllerXp::kScrubRestSeconds * 10'000'000) + kRefreshTicks);
    player->tracker->InvokeCallbacks();
  }
  MoxPtr<Tavrel::CachingVideoReader> cache;
};

TEST_F(PlayerScrubOverKeyFrames, ADragShowsTheFrameNearThePointerAtOnceAndTheExactOneWhenThePointerRests) {
  pointer->fraction = 0.5;  // frame 149: the key frame before it is 120
  player->BeginScrub();
  EXPECT_EQ(player->ScrubTarget(), TargetAt(0.5));  // the playhead is at the pointer before any frame
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentFrameTime(), 120 * kFrameUnits);
  EXPECT_EQ(reader->reads.load(), 1);  // the key frame alone was decoded
  // Each step of the drag shows the key frame nearest before the pointer, one decode each.
  for (const auto& [fraction, key] : std::vector<std::pair<double, int64_t>>{{0.55, 150}, {0.62, 180}}) {
    const int reads = reader->reads.load();
    clock->Advance(kRefreshTicks);
    pointer->fraction = fraction;
    player->DragScrub();
    EXPECT_EQ(player->ScrubTarget(), TargetAt(fraction));
    ASSERT_TRUE(FinishSeeking());
    player->tracker->InvokeCallbacks();  // not at rest yet: nothing more is sought
    EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
    EXPECT_EQ(player->CurrentFrameTime(), key * kFrameUnits) << fraction;
    EXPECT_EQ(reader->reads.load() - reads, 1) << fraction;
  }
  // At rest the exact frame follows, decoded on from the key frame shown.
  Rest();
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentFrameTime(), FrameAt(0.62) * kFrameUnits);
  EXPECT_EQ(player->ScrubTarget(), TargetAt(0.62));
  // The release where it rests seeks nothing more; the scrub ends.
  const size_t drawn = surface->drawn.size();
  player->ReleaseScrub();
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(surface->drawn.size(), drawn);
  EXPECT_EQ(player->ScrubTarget(), std::nullopt);
  EXPECT_EQ(player->CurrentFrameTime(), FrameAt(0.62) * kFrameUnits);
}

TEST_F(PlayerScrubOverKeyFrames, AClickAndAReleaseAfterADragShowTheExactFrame) {
  // A press and its release at once, as a click the moment the pointer arrives.
  pointer->fraction = 0.3;
  player->BeginScrub();
  player->ReleaseScrub();
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentFrameTime(), FrameAt(0.3) * kFrameUnits);
  EXPECT_EQ(player->ScrubTarget(), std::nullopt);
  // A drag let go before the pointer rests.
  pointer->fraction = 0.1;
  player->BeginScrub();
  pointer->fraction = 0.8;
  player->DragScrub();
  player->ReleaseScrub();
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentFrameTime(), FrameAt(0.8) * kFrameUnits);
}

TEST_F(PlayerScrub, AScrubWhilePlayingResumesAtTheLastSpeed) {
  player->Run(2.0);
  pointer->fraction = 0.25;
  player->BeginScrub();
  pointer->fraction = 0.3;
  player->DragScrub();
  player->ReleaseScrub();
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Playing);
  EXPECT_EQ(player->TransportModel()->playbackSpeed(), 2.0);
  EXPECT_EQ(player->CurrentFrameTime(), FrameAt(0.3) * kFrameUnits);
}

TEST_F(PlayerScrub, OutsideEditModeAPressOnAHandleScrubs) {
  player->SetPresentation(presentation, Quillmarsh::Mox::FourCC("insp"));
  player->handleUnderPointer = TrimHandle::In;
  player->grabOffset = 7.0;
  pointer->fraction = 0.5;
  player->BeginScrub();
  EXPECT_FALSE(player->IsDraggingTrimHandle());
  EXPECT_EQ(pointer->lastOffset, 0.0);
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentFrameTime(), FrameAt(0.5) * kFrameUnits);
}

struct HandleCase {
  const char* name;
  TrimHandle handle;
  int64_t pressFrame;  // where the press seeks: the handle's own frame
  double dragTo;       // the pointer's fraction during the drag
  int64_t draggedTo;   // the trim point written while dragging, in frames
  int64_t snappedTo;   // the trim point after the release, in frames
};

class TrimHandleDrag : public PlayerScrub, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(TrimHandleDrag, MovesItsPointWithinTheOtherAndSnapsToTheFrameShown) {
  const HandleCase& row = GetParam();
  player->handleUnderPointer = row.handle;
  player->grabOffset = 4.0;
  pointer->fraction = 0.0;
  player->BeginScrub();
  EXPECT_TRUE(player->IsDraggingTrimHandle());
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentFrameTime(), row.pressFrame * kFrameUnits);

  pointer->fraction = row.dragTo;
  player->DragScrub();
  EXPECT_EQ(pointer->lastOffset, 4.0);  // the grab offset rides on every reading
  const int64_t written = row.handle == TrimHandle::In ? presentation->trimIn() : presentation->trimOut();
  EXPECT_EQ(written, FrameTicks(row.draggedTo));
  player->ReleaseScrub();
  ASSERT_TRUE(FinishSeeking());
  EXPECT_FALSE(player->IsDraggingTrimHandle());
  const int64_t snapped = row.handle == TrimHandle::In ? presentation->trimIn() : presentation->trimOut();
  EXPECT_EQ(snapped, FrameTicks(row.snappedTo));
  // The other point stays.
  if (row.handle == TrimHandle::In)
    EXPECT_EQ(presentation->trimOut(), FrameTicks(100));
  else
    EXPECT_EQ(presentation->trimIn(), FrameTicks(10));
}

INSTANTIATE_TEST_SUITE_P(
    Player, TrimHandleDrag,
    ::testing::Values(
        // 0.9 of the track lies past the out point (frame 100): the in point stops one frame before.
        HandleCase{"TrimInPastTheOutPointStopsOneFrameBefore", TrimHandle::In, 10, 0.9, 99, 99},
        // Dragged off the track's left end, the out point stops on the in point; the release makes
        // it the end of that frame.
        HandleCase{"TrimOutBelowTheInPointStopsOnIt", TrimHandle::Out, 99, -0.5, 10, 11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerScrub, AHandlePressedAndLetGoWithoutAMoveKeepsItsPoint) {
  player->handleUnderPointer = TrimHandle::Out;
  pointer->fraction = 0.95;
  player->BeginScrub();
  player->ReleaseScrub();
  ASSERT_TRUE(FinishSeeking());
  // Only the handle's own frame was sought: the release read no pointer.
  ASSERT_EQ(surface->drawn.size(), 1u);
  EXPECT_EQ(surface->drawn[0].time, 99 * kFrameUnits);
  EXPECT_EQ(presentation->trimIn(), FrameTicks(10));
  EXPECT_EQ(presentation->trimOut(), FrameTicks(100));
}

}  // namespace
}  // namespace tavrel::test
