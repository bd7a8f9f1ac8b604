// The transport operations on a synthetic 30 fps video and the manual clock: shuttle speeds, frame
// steps, skips pressed during a seek and their resume, seeks to a time, chapters, and the player as
// the document sees it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlayerLoadingKit.h"
#include "PlayerTestKit.h"
#include "app/document/DDocument.h"
#include "core/properties/DPropertyVectorT.h"

using Tavrel::PlayState;

namespace tavrel::test {
namespace {

constexpr int64_t kSecond = Quillmarsh::Mox::kTicksPerSecond;

class PlayerTransport : public PlayerFixture {
 protected:
  // Ten seconds of video unless told; the seek to `ticks` has drawn its frame. The seek counts start
  // after it.
  void SetUpAt(int64_t ticks, int64_t frames = 300) {
    SetUpPlayer(frames);
    previous = player->CurrentPlayState();
    player->TransportModel()->AddObserver(observer, STransportModel::kPlayerState, [this] {
      const PlayState now = player->CurrentPlayState();
      if (now == PlayState::Seeking && previous != PlayState::Seeking) ++seeksStarted;
      if (previous == PlayState::Seeking && now != PlayState::Seeking) ++seeksEnded;
      previous = now;
    });
    if (ticks > 0) {
      player->Seek(ticks);
      ASSERT_TRUE(FinishSeeking());
    }
    seeksStarted = seeksEnded = 0;
  }
  int64_t Position() const { return player->TransportModel()->positionTicks(); }
  // Polls until the running seek has ended; what its end runs may start the next one.
  bool FinishOneSeek(std::chrono::milliseconds limit = kWaitLimit) {
    const int target = seeksEnded + 1;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (seeksEnded < target) {
      if (player->CurrentPlayState() != PlayState::Seeking || std::chrono::steady_clock::now() > end) return false;
      player->tracker->InvokeCallbacks();
      std::this_thread::yield();
    }
    return true;
  }

  std::shared_ptr<Zell::DObject> observer = Zell::DCreate<Zell::DObject>();
  PlayState previous = PlayState::Paused;
  int seeksStarted = 0;
  int seeksEnded = 0;
};

// --- Shuttle ---

TEST_F(PlayerTransport, ForwardShuttlesFromPausedStepUpOneWholeSpeedAtATimeToSixteen) {
  SetUpAt(0);
  std::vector<double> speeds;
  for (int i = 0; i < 17; ++i) {
    EXPECT_FALSE(player->Shuttle(1));
    ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing) << "shuttle " << i;
    speeds.push_back(player->TransportModel()->playbackSpeed());
  }
  EXPECT_EQ(std::vector<double>(speeds.begin(), speeds.begin() + 3), std::vector<double>({1.0, 2.0, 3.0}));
  EXPECT_EQ(speeds[15], 16.0);
  EXPECT_EQ(speeds[16], 16.0);
  player->Shuttle(0);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_FALSE(player->HasDecoderTask());
}

struct ShuttleCase {
  const char* name;
  double playing;  // the speed playing when the shuttle is pressed
  int step;
  double expected;
};

class ShuttleWhilePlaying : public PlayerTransport, public ::testing::WithParamInterface<ShuttleCase> {};

TEST_P(ShuttleWhilePlaying, RestartsAtTheNextWholeSpeed) {
  SetUpAt(FrameTicks(150));
  player->PlayAtSpeed(GetParam().playing);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing);
  player->Shuttle(GetParam().step);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Playing);
  EXPECT_EQ(player->TransportModel()->playbackSpeed(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Player, ShuttleWhilePlaying,
                         ::testing::Values(ShuttleCase{"BackFromNormalPlaysBackwards", 1.0, -1, -1.0},
                                           ShuttleCase{"ForwardFromBackwardsPlaysForwards", -1.0, 1, 1.0},
                                           ShuttleCase{"BackFromDoubleIsNormal", 2.0, -1, 1.0},
                                           ShuttleCase{"BackFromTripleBackwardsIsFourBackwards", -3.0, -1, -4.0},
                                           ShuttleCase{"HalfSpeedForwardTruncatesToNormal", 0.5, 1, 1.0},
                                           ShuttleCase{"HalfSpeedBackLandsOnZeroSoBackwards", 0.5, -1, -1.0},
                                           ShuttleCase{"SixteenBackwardsStays", -16.0, -1, -16.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Steps ---

struct StepCase {
  const char* name;
  int64_t fromFrame;
  int frames;
  int64_t expectedFrame;
};

class StepFromAFrame : public PlayerTransport, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepFromAFrame, SeeksToTheFrameAndPauses) {
  SetUpAt(FrameTicks(GetParam().fromFrame), 30);
  player->StepFrames(GetParam().frames);
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_EQ(player->CurrentFrameTime(), GetParam().expectedFrame * kFrameUnits);
  EXPECT_EQ(Position(), FrameTicks(GetParam().expectedFrame));
}

INSTANTIATE_TEST_SUITE_P(Player, StepFromAFrame,
                         ::testing::Values(StepCase{"OneOnIsTheNextFrame", 10, 1, 11},
                                           StepCase{"OneBackIsThePreviousFrame", 10, -1, 9},
                                           StepCase{"TenOn", 10, 10, 20}, StepCase{"TenBack", 10, -10, 0},
                                           StepCase{"PastTheEndStopsOnTheLastFrame", 25, 10, 29},
                                           StepCase{"BeforeTheStartStopsOnTheFirst", 5, -10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One frame on and back over every frame, and back from the end, at the time bases files use: a
// container's nanoseconds (WebM, at 30 fps and at NTSC's rate), microseconds, milliseconds, MPEG's
// 90 kHz, a frame rate's own, the ticks themselves and a scale finer than them. Each step shows the
// neighbouring frame, whatever the rounding between the scale and the ticks.
struct TimeBaseCase {
  const char* name;
  long long scale;
  int64_t frameUnits;
};

void PrintTo(const TimeBaseCase& c, std::ostream* out) { *out << c.name; }

class StepOverEveryFrame : public PlayerTransport, public ::testing::WithParamInterface<TimeBaseCase> {};

TEST_P(StepOverEveryFrame, ShowsEachNeighbourInTurn) {
  const int64_t fd = GetParam().frameUnits;
  constexpr int64_t kFrames = 12;
  SetUpPlayer(kFrames, false, fd, GetParam().scale);
  player->Seek(0);
  ASSERT_TRUE(FinishSeeking());
  ASSERT_EQ(player->CurrentFrameTime(), 0);
  const auto step = [&](int frames) {
    player->StepFrames(frames);
    EXPECT_TRUE(FinishSeeking());
    return player->CurrentFrameTime() / fd;
  };
  for (int64_t frame = 1; frame < kFrames; ++frame) ASSERT_EQ(step(1), frame) << "on";
  EXPECT_EQ(step(1), kFrames - 1) << "the last frame stays";
  for (int64_t frame = kFrames - 2; frame >= 0; --frame) ASSERT_EQ(step(-1), frame) << "back";
  EXPECT_EQ(step(-1), 0) << "the first frame stays";
  player->SeekToTicks(std::numeric_limits<int64_t>::max());
  ASSERT_TRUE(FinishSeeking());
  ASSERT_EQ(player->CurrentFrameTime(), (kFrames - 1) * fd) << "the end";
  for (int64_t frame = kFrames - 2; frame >= kFrames - 5; --frame) ASSERT_EQ(step(-1), frame) << "back from the end";
}

INSTANTIATE_TEST_SUITE_P(Player, StepOverEveryFrame,
                         ::testing::Values(TimeBaseCase{"Nanoseconds", 1'000'000'000, 33'333'333},
                                           TimeBaseCase{"NanosecondsNtsc", 1'000'000'000, 33'366'667},
                                           TimeBaseCase{"Microseconds", 1'000'000, 41'708},
                                           TimeBaseCase{"Milliseconds", 1000, 40}, TimeBaseCase{"Mpeg", 90000, 3003},
                                           TimeBaseCase{"Ntsc", 30000, 1001}, TimeBaseCase{"FrameRate", 25, 1},
                                           TimeBaseCase{"Ticks", 10'000'000, 400'000},
                                           TimeBaseCase{"FinerThanTicks", 30'000'000, 1'001'001}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTransport, AStepWhilePlayingPausesFirst) {
  SetUpAt(FrameTicks(10), 30);
  player->Run(1.0);
  player->StepFrames(1);
  EXPECT_FALSE(player->HasDecoderTask());
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_EQ(player->CurrentFrameTime(), 11 * kFrameUnits);
}

TEST_F(PlayerTransport, WithoutVideoStepsAreSeconds) {
  SetUpPlayer(300, /*withAudio=*/true);
  player->SetVideoReader(MoxPtr<Quillmarsh::Mox::CAssetVideoReader>());
  player->StepFrames(1);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_EQ(Position(), kSecond);
  player->StepFrames(-10);
  EXPECT_EQ(Position(), 0);
}

// --- Skips ---

TEST_F(PlayerTransport, SkipsPressedDuringASeekBecomeOneSeekByTheirSum) {
  SetUpAt(0, 3000);  // 100 s
  player->Seek(kSecond);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(player->SkipSeconds(10));
  EXPECT_EQ(player->PendingSkipCount(), 5);
  EXPECT_FALSE(player->ResumesAfterSkip());  // a seek is not playing

  ASSERT_TRUE(FinishOneSeek());
  // The first seek's end ran all five skips; the last of them seeks.
  EXPECT_EQ(seeksStarted, 2);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  EXPECT_EQ(player->PendingSkipCount(), 0);
  EXPECT_EQ(player->PendingSkipSeconds(), 0.0);
  EXPECT_EQ(player->TransportModel()->PendingActionCount(), 0u);
  ASSERT_TRUE(FinishOneSeek());
  EXPECT_EQ(seeksStarted, 2);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_EQ(Position(), 51 * kSecond);
  ASSERT_EQ(surface->drawn.size(), 2u);
  EXPECT_EQ(surface->drawn[1].time, 51 * 30 * kFrameUnits);
}

TEST_F(PlayerTransport, ASkipWhilePlayingResumesAtTheLastSpeedAfterEverySkipPressedMeanwhile) {
  SetUpAt(kSecond, 3000);
  player->Run(2.0);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing);
  EXPECT_FALSE(player->SkipSeconds(5));  // runs at once: pauses and seeks
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  EXPECT_EQ(session->CurrentPosition(), 6 * kSecond);
  EXPECT_TRUE(player->ResumesAfterSkip());
  EXPECT_TRUE(player->SkipSeconds(5));

  ASSERT_TRUE(FinishOneSeek());
  // The second skip goes before the resume.
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  EXPECT_EQ(session->CurrentPosition(), 11 * kSecond);
  ASSERT_TRUE(FinishOneSeek());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Playing);
  EXPECT_EQ(player->TransportModel()->playbackSpeed(), 2.0);
  EXPECT_EQ(Position(), 11 * kSecond);
  EXPECT_FALSE(player->ResumesAfterSkip());
  EXPECT_EQ(player->TransportModel()->PendingActionCount(), 0u);
}

TEST_F(PlayerTransport, ClearingTheActionsForgetsPendingSkips) {
  SetUpAt(0, 3000);
  player->Run(1.0);
  player->SkipSeconds(10);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  for (int i = 0; i < 3; ++i) player->SkipSeconds(10);
  EXPECT_EQ(player->PendingSkipCount(), 3);
  EXPECT_TRUE(player->SeekToTicks(2 * kSecond));
  EXPECT_EQ(player->PendingSkipCount(), 0);
  EXPECT_EQ(player->PendingSkipSeconds(), 0.0);
  EXPECT_FALSE(player->ResumesAfterSkip());
  // A skip pressed after the clearing counts afresh: it seeks on its own, from the new position.
  player->SkipSeconds(10);
  EXPECT_EQ(player->PendingSkipCount(), 1);
  ASSERT_TRUE(FinishOneSeek());
  EXPECT_EQ(session->CurrentPosition(), 2 * kSecond);
  ASSERT_TRUE(FinishOneSeek());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  EXPECT_EQ(session->CurrentPosition(), 12 * kSecond);
  ASSERT_TRUE(FinishOneSeek());
  EXPECT_EQ(Position(), 12 * kSecond);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_EQ(seeksStarted, 3);
}

// Past the end the last frame is shown (not the end marker's black), as playing there leaves it,
// and the transport ends at the end.
TEST_F(PlayerTransport, ASkipPastTheEndFinishesOnTheLastFrame) {
  SetUpAt(FrameTicks(20), 30);
  surface->drawn.clear();
  player->SkipSeconds(5);
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
  EXPECT_EQ(Position(), player->EndTicks());
  ASSERT_FALSE(surface->drawn.empty());
  EXPECT_EQ(surface->drawn.back().time, 29 * kFrameUnits);
  EXPECT_TRUE(surface->drawn.back().hasData);
}

// --- Seeks to a time ---

TEST_F(PlayerTransport, ASeekToATimeReplacesTheWaitingRequests) {
  SetUpAt(0, 30);
  player->Seek(FrameTicks(5));
  player->Pause();
  player->StepFrames(1);
  ASSERT_EQ(player->TransportModel()->PendingActionCount(), 2u);
  EXPECT_TRUE(player->SeekToTicks(FrameTicks(20)));
  EXPECT_EQ(player->TransportModel()->PendingActionCount(), 1u);
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(seeksStarted, 2);
  ASSERT_EQ(surface->drawn.size(), 2u);
  EXPECT_EQ(surface->drawn[1].time, 20 * kFrameUnits);
  EXPECT_EQ(Position(), FrameTicks(20));
}

TEST_F(PlayerTransport, GoToStartAndGoToEndClampToTheRange) {
  SetUpAt(FrameTicks(12), 30);
  surface->drawn.clear();
  player->SeekToTicks(std::numeric_limits<int64_t>::max());
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
  EXPECT_EQ(Position(), player->EndTicks());
  ASSERT_FALSE(surface->drawn.empty());
  EXPECT_EQ(surface->drawn.back().time, 29 * kFrameUnits) << "the last frame, not the end marker";
  EXPECT_TRUE(surface->drawn.back().hasData);
  player->SeekToTicks(std::numeric_limits<int64_t>::min());
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  EXPECT_EQ(Position(), 0);
}

TEST_F(PlayerTransport, TheDocumentFindsThePlayerAndItsSeek) {
  SetUpAt(0, 30);
  const std::shared_ptr<Zell::DWindowController> controller = player;
  // As the document finds its player: its main window controller cast to the player.
  const auto asPlayer = std::dynamic_pointer_cast<PlayerControllerXp>(controller);
  ASSERT_TRUE(asPlayer);
  EXPECT_FALSE(asPlayer->SeekToTicks(FrameTicks(8)));
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(Position(), FrameTicks(8));
}

// --- Chapters ---

class TestChapter : public Zell::DObject {
 public:
  Zell::DPropertyT<int64_t> time{this, "Time"};
};

class ChapteredDocument : public Zell::DDocument {
 public:
  void MakeWindowControllers() override {}
  Zell::DPropertyVectorT<TestChapter> chapters{this, "Chapters"};
};

struct ChapterCase {
  const char* name;
  int64_t fromFrame;
  int direction;
  bool withDocument;
  bool moves;
  int64_t expectedFrame;
};

class AdjacentChapter : public PlayerTransport, public ::testing::WithParamInterface<ChapterCase> {
 protected:
  // Chapters at frames 60, 150 and 240 of 300; the last seekable frame is 299.
  void SetUp() override {
    SetUpAt(FrameTicks(GetParam().fromFrame));
    std::vector<std::shared_ptr<TestChapter>> list;
    for (int64_t frame : {60, 150, 240}) {
      list.push_back(Zell::DCreate<TestChapter>());
      list.back()->time = FrameTicks(frame);
    }
    document->chapters = list;
    if (GetParam().withDocument) player->document_ = document;
  }

  std::shared_ptr<ChapteredDocument> document = Zell::DCreate<ChapteredDocument>();
};

TEST_P(AdjacentChapter, GoesToTheChapterOrTheEdge) {
  const ChapterCase& row = GetParam();
  EXPECT_EQ(player->CanGoToAdjacentChapter(row.direction), row.moves);
  EXPECT_EQ(player->GoToAdjacentChapter(row.direction), row.moves);
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(seeksStarted, row.moves ? 1 : 0);
  EXPECT_EQ(Position(), FrameTicks(row.expectedFrame));
}

INSTANTIATE_TEST_SUITE_P(Player, AdjacentChapter,
                         ::testing::Values(ChapterCase{"NextFromTheStart", 0, 1, true, true, 60},
                                           ChapterCase{"NextFromAChapterIsTheOneAfter", 60, 1, true, true, 150},
                                           ChapterCase{"NextWithNoneAfterIsTheLastSeekable", 250, 1, true, true, 299},
                                           ChapterCase{"NextWithoutADocumentIsTheLastSeekable", 10, 1, false, true,
                                                       299},
                                           ChapterCase{"NextAtTheLastSeekableDoesNothing", 299, 1, true, false, 299},
                                           ChapterCase{"PreviousFromAChapterIsTheOneBefore", 150, -1, true, true, 60},
                                           ChapterCase{"PreviousInsideAChapterIsItsStart", 200, -1, true, true, 150},
                                           ChapterCase{"PreviousWithNoneBeforeIsZero", 30, -1, true, true, 0},
                                           ChapterCase{"PreviousAtZeroDoesNothing", 0, -1, true, false, 0},
                                           ChapterCase{"NoDirectionDoesNothing", 100, 0, true, false, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// The keys visit the document's chapters alone: the file's own are in that list from the open on
// (the document fills it), so a file chapter the user removed is not visited, and one the user adds
// joins them. Here 30 s of synthetic video at 30 fps stand for the picture of chapters.mp4.
TEST_F(PlayerTransport, OnlyTheDocumentsChaptersAreVisitedInOrder) {
  ShownFile file("chapters.mp4");
  ASSERT_TRUE(file.Opened());
  SetUpAt(0, 900);
  player->SetPresentation(file.presentation, 0);
  EXPECT_EQ(player->ChapterTimes(), std::vector<int64_t>{}) << "the file's chapters come through the document";
  const auto go = [&](int direction) {
    EXPECT_TRUE(player->GoToAdjacentChapter(direction));
    EXPECT_TRUE(FinishSeeking());
    return Position();
  };
  auto document = Zell::DCreate<ChapteredDocument>();
  std::vector<std::shared_ptr<TestChapter>> list;
  for (int64_t seconds : {0, 15, 20}) {
    list.push_back(Zell::DCreate<TestChapter>());
    list.back()->time = seconds * kSecond;
  }
  document->chapters = list;
  player->document_ = document;
  EXPECT_EQ(go(1), 15 * kSecond);
  EXPECT_EQ(go(1), 20 * kSecond);
  EXPECT_EQ(go(1), FrameTicks(899));
  EXPECT_EQ(go(-1), 20 * kSecond);
  EXPECT_EQ(go(-1), 15 * kSecond);
  EXPECT_EQ(go(-1), 0);
}

}  // namespace
}  // namespace tavrel::test
