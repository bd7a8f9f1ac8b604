// Playback on a synthetic 30 fps video and the manual clock: states, the position, the end of the
// stream, looping, run refusals and the measured frame rate.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

#include "app/application/DApp.h"

#include "PlayerTestKit.h"
#include "support/LogCapture.h"

using Tavrel::PlayState;

namespace tavrel::test {
namespace {

// Drives a run by hand. Playback moves on when a test advances the manual clock and then invokes
// the tracker's callbacks, while the decoder fills the queue in its own time, so tests wait for a
// queued set before a tick they expect to draw.
class PlayerPlayback : public PlayerFixture {
 protected:
  // Ticks until the state leaves Playing, or at most `ticks` times; before each tick the decoder has
  // queued the next set.
  void PlayThrough(int ticks, int64_t advance = kRefreshTicks) {
    for (int i = 0; i < ticks && player->CurrentPlayState() == PlayState::Playing; ++i) {
      // Once the decoder task is gone no further set will come, so an empty queue is a failure
      // only while the task exists. The assertion leaves just this helper, which is why callers
      // wrap it in ASSERT_NO_FATAL_FAILURE.
      ASSERT_TRUE(WaitQueued(1) || !player->HasDecoderTask()) << "the decoder queued no frame for tick " << i;
      clock->Advance(advance);
      player->tracker->InvokeCallbacks();
      // Read after the callbacks, so the tick that takes the state out of Playing is recorded too.
      positions.push_back(player->TransportModel()->positionTicks());
    }
  }

  // The position after each tick of PlayThrough. It is not cleared between calls.
  std::vector<int64_t> positions;
};

TEST_F(PlayerPlayback, RunsThroughStartingToPlayingAndEndsFinished) {
  SetUpPlayer(30);
  std::vector<PlayState> states;
  auto observer = Zell::DCreate<Zell::DObject>();
  // Added before Run, because Starting has already passed by the time Run returns and could not be
  // seen by polling.
  player->TransportModel()->AddObserver(observer, STransportModel::kPlayerState,
                                        [&] { states.push_back(player->TransportModel()->playerState()); });
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_FALSE(player->tracker->tracking);

  player->Run(1.0);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Playing);
  EXPECT_TRUE(player->tracker->tracking);
  EXPECT_EQ(player->TickClients(), PlayerControllerXp::kTickPlayback);

  // 200 is only an upper bound. The loop stops at the first state other than Playing, and a run
  // that never ends fails at the next check.
  ASSERT_NO_FATAL_FAILURE(PlayThrough(200));
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
  EXPECT_EQ(states, std::vector<PlayState>({PlayState::Starting, PlayState::Playing, PlayState::Finished}));
  // Without a tick client the tracker stands.
  EXPECT_EQ(player->TickClients(), 0u);
  EXPECT_FALSE(player->tracker->tracking);
  EXPECT_FALSE(player->HasDecoderTask());

  // Every frame is drawn once and in order, from time 0 to 29 * kFrameUnits, with none skipped or
  // repeated.
  ASSERT_EQ(surface->drawn.size(), 30u);
  for (size_t i = 0; i < surface->drawn.size(); ++i) EXPECT_EQ(surface->drawn[i].time, int64_t(i) * kFrameUnits);
}

TEST_F(PlayerPlayback, PositionMovesInWholeFramesOnlyWhenAFrameIsDrawn) {
  SetUpPlayer(30);
  player->Run(1.0);
  ASSERT_NO_FATAL_FAILURE(PlayThrough(200));
  // Thirty changes need at least 31 entries, since the first one is only the value to compare
  // with.
  ASSERT_GT(positions.size(), 30u);
  int64_t frame = 0;
  size_t changes = 0;
  for (size_t i = 1; i < positions.size(); ++i) {
    if (positions[i] == positions[i - 1]) continue;
    ++changes;
    ++frame;
    // The last change is the end of the last frame.
    EXPECT_EQ(positions[i], FrameTicks(frame)) << "tick " << i;
  }
  EXPECT_EQ(positions.front(), 0);
  // Frames 1 to 29 give 29 changes, and the step to the end of frame 29, FrameTicks(30), gives the
  // thirtieth.
  EXPECT_EQ(changes, 30u);
  // Ticks inside a frame publish nothing.
  EXPECT_GT(positions.size(), changes + 1);
}

TEST_F(PlayerPlayback, LoopPlaybackSeeksToTheStartAndPlaysAgain) {
  SetUpPlayer(10);
  player->TransportModel()->loopPlayback = true;
  player->Run(1.0);
  // Once the ten frames and the end are queued, the loop's seek stays in its read until let go, so
  // that the tick that ends the stream cannot also finish the seek.
  ASSERT_TRUE(WaitQueued(11)) << "the preroll and the decoder queued " << player->QueuedSampleSets() << " sets";
  reader->HoldReads();
  ASSERT_NO_FATAL_FAILURE(PlayThrough(100));
  // The end seeks to 0 and the run waits behind the seek.
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  EXPECT_EQ(player->TransportModel()->PendingActionCount(), 1u);
  reader->ReleaseReads();
  ASSERT_TRUE(FinishSeeking()) << "the loop's seek to the start did not end";
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Playing);
  EXPECT_EQ(player->CurrentFrameTime(), 0);
  EXPECT_EQ(player->TransportModel()->positionTicks(), 0);
  // Guards the two indexes below. Entry 9 is the last frame of the first pass and entry 10 the
  // first frame of the second, with nothing drawn between them.
  ASSERT_GE(surface->drawn.size(), 11u);
  EXPECT_EQ(surface->drawn[9].time, 9 * kFrameUnits);
  EXPECT_EQ(surface->drawn[10].time, 0);
}

TEST_F(PlayerPlayback, RunIsRefusedWhilePlayingOrTransient) {
  SetUpPlayer(30);
  LogCapture log;
  player->Run(1.0);
  player->Run(1.0);
  EXPECT_TRUE(log.Contains("attempt to run while already playing.\n"));
  player->Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
  player->Seek(FrameTicks(5));
  // The refusal below means something only while the seek is still under way, so the test stops
  // here if it has already ended.
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  player->Run(1.0);
  EXPECT_TRUE(log.Contains("attempt to run while in transient state.\n"));
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Seeking);
}

TEST_F(PlayerPlayback, OnlyNormalSpeedPlaysAudio) {
  SetUpPlayer(30, /*withAudio=*/true);
  player->Run(1.0);
  EXPECT_FALSE(player->AudioEnded());
  EXPECT_EQ(audio->seekedTo, 0);
  player->Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
  player->Run(2.0);
  // At 2.0 the audio counts as ended as soon as Run returns, although no end of the audio stream
  // was reported.
  EXPECT_TRUE(player->AudioEnded());
  EXPECT_EQ(player->TransportModel()->playbackSpeed(), 2.0);
}

TEST_F(PlayerPlayback, VideoEndTwiceWhileAudioPlaysKeepsPlaying) {
  SetUpPlayer(30, /*withAudio=*/true);
  player->Run(1.0);
  player->EndOfStream(PlayerControllerXp::kVideoStream);
  // The repeated end must not stand in for the missing audio end. A plain count of ends would
  // reach two here and finish the run too early.
  player->EndOfStream(PlayerControllerXp::kVideoStream);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Playing);
  player->EndOfStream(PlayerControllerXp::kAudioStream);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
}

TEST_F(PlayerPlayback, AnAudioEndFromAnotherThreadArrivesOnTheUiThread) {
  ASSERT_TRUE(Zell::DApp());
  SetUpPlayer(30, /*withAudio=*/true);
  player->Run(1.0);
  // With the video already ended, the audio end is the only thing missing, so its arrival shows as
  // Finished.
  player->EndOfStream(PlayerControllerXp::kVideoStream);
  // The join makes sure the post has been made before the state is checked, and this thread has
  // processed no events since.
  std::thread([p = player] { p->PostEndOfStream(PlayerControllerXp::kAudioStream); }).join();
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Playing);  // posted, not run on the caller
  // The deadline turns a lost post into a failed check instead of an endless loop.
  const auto end = std::chrono::steady_clock::now() + kWaitLimit;
  while (player->CurrentPlayState() == PlayState::Playing && std::chrono::steady_clock::now() < end)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
}

TEST_F(PlayerPlayback, AudioEndAtDoubleSpeedIsFoundOnTheClock) {
  SetUpPlayer(30, /*withAudio=*/true);
  player->SetVideoReader({});  // audio only
  player->Run(2.0);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing);
  // Nothing reports an audio end here, so only the advancing clock can finish the run.
  for (int i = 0; i < 200 && player->CurrentPlayState() == PlayState::Playing; ++i) Tick();
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
  // The position must be exactly the end, even if the last tick steps past it.
  EXPECT_EQ(player->TransportModel()->positionTicks(), player->EndTicks());
}

TEST_F(PlayerPlayback, RunAtTheEndFinishesWithoutADecoder) {
  SetUpPlayer(30);
  // The position is set on the session directly, so no seek is pending and Run itself has to
  // notice that nothing is left.
  session->ResetPosition(player->EndTicks());
  player->Run(1.0);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
  EXPECT_FALSE(player->HasDecoderTask());
}

TEST_F(PlayerPlayback, AFailedAudioStartLeavesThePlayerPausedAndEmpty) {
  SetUpPlayer(30);
  LogCapture log;
  // The clip has no audio, yet the run still depends on the session starting.
  session->startSucceeds = false;
  player->Run(1.0);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_EQ(player->QueuedSampleSets(), 0u);
  EXPECT_FALSE(player->HasDecoderTask());
  EXPECT_TRUE(log.Contains("failed to start audio queue.\n"));
}

TEST_F(PlayerPlayback, FrameRateIsMeasuredFromTheThirtyFirstFrame) {
  SetUpPlayer(40);
  player->Run(1.0);
  // One whole frame per tick, so that each tick draws exactly one frame and the drawn count can
  // serve as the loop index.
  const int64_t frame = FrameTicks(1);
  for (size_t drawn = 1; drawn <= 31; ++drawn) {
    ASSERT_TRUE(WaitQueued(1)) << "the decoder queued no frame " << drawn;
    clock->Advance(frame);
    player->tracker->InvokeCallbacks();
    ASSERT_EQ(surface->drawn.size(), drawn);
    // 31 drawn frames span 30 intervals of 1/30 s, which is one second and gives 30. Up to the
    // thirtieth frame the rate stays 0.
    EXPECT_EQ(player->TransportModel()->playbackFps(), drawn <= 30 ? 0 : 30) << "frame " << drawn;
  }
  // A pause starts the measure again.
  player->Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
  EXPECT_EQ(player->TransportModel()->playbackFps(), 0);
}

TEST_F(PlayerPlayback, StopAndUnloadForgetsTheMedia) {
  SetUpPlayer(30, /*withAudio=*/true);
  player->Run(1.0);
  player->Stop(PlayerControllerXp::kStopClosing, PlayState::Paused);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_EQ(player->QueuedSampleSets(), 0u);
  // -1 means no frame at all, as 0 is the time of the first frame.
  EXPECT_EQ(player->CurrentFrameTime(), -1);
  player->Run(1.0);  // nothing left to play
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
}

}  // namespace
}  // namespace tavrel::test
