// The player's worker tasks against the UI thread: many short runs stopped with a full queue, in
// both stop modes, with every stop prompt and no thread left behind.
#include <gtest/gtest.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "PlayerTestKit.h"

using Tavrel::PlayState;

namespace tavrel::test {
namespace {

size_t PlayerThreadCount() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}

class PlayerThreads : public PlayerFixture {};

TEST_F(PlayerThreads, ShortRunsStopPromptlyAndLeaveNoThreadBehind) {
  // A sanitizer runtime starts its helper thread with the process's first new thread: make one
  // before counting, so that the helper is in the count before as well as after.
  std::thread([] {}).join();
  const size_t threadsBefore = PlayerThreadCount();
  SetUpPlayer(100000);
  std::chrono::steady_clock::duration slowest{};
  int slowStops = 0;
  for (int cycle = 0; cycle < 1000; ++cycle) {
    player->Run(1.0);
    ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing) << "cycle " << cycle;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int mode = cycle % 2 == 0 ? PlayerControllerXp::kStopPlayback : PlayerControllerXp::kStopClosing;
    const auto start = std::chrono::steady_clock::now();
    player->Stop(mode, PlayState::Paused);
    const auto took = std::chrono::steady_clock::now() - start;
    slowest = std::max(slowest, took);
    if (took >= std::chrono::milliseconds(100)) ++slowStops;
    ASSERT_FALSE(player->HasDecoderTask());
    if (mode == PlayerControllerXp::kStopClosing) {
      // The unload forgot the reader: load it again from the start.
      reader = MoxPtr<SyntheticVideoReader>::Create(100000, kFrameUnits, kScale);
      reader->Begin();
      player->SetVideoReader(reader.TypeCast<Quillmarsh::Mox::CAssetVideoReader>());
      session->ResetPosition(0);
    }
  }
  // A lost wake-up would hang a stop for good. A machine busy with other work may delay a thread's
  // exit now and then, so a rare stop may pass 100 ms, but none comes near the one second of mode 2.
  EXPECT_LE(slowStops, 10);
  EXPECT_LT(slowest, std::chrono::seconds(1));
  EXPECT_EQ(reader->overlaps.load(), 0);
  player->Stop(PlayerControllerXp::kStopClosed, PlayState::Paused);
  player.reset();
  EXPECT_EQ(PlayerThreadCount(), threadsBefore);
}

TEST_F(PlayerThreads, AStopDuringASlowSeekWaitsForItsTask) {
  SetUpPlayer(30);
  reader->readTime = std::chrono::milliseconds(20);
  player->Seek(FrameTicks(3));
  player->Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
  EXPECT_FALSE(player->HasSeekTask());
  // The reader is free again: a new seek positions it on this thread at once.
  player->Seek(FrameTicks(4));
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentFrameTime(), 4 * kFrameUnits);
  EXPECT_EQ(reader->overlaps.load(), 0);
}

}  // namespace
}  // namespace tavrel::test
