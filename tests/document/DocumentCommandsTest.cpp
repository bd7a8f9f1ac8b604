// The document's command table against a real player on synthetic media (a 30 fps video, and a
// silent audio track for media without video), with the window's platform parts stood in for:
// volume steps, shuttle and skip titles, marks, time formats and the size commands.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/FakeViews.h"
#include "app/application/DApp.h"
#include "app/preferences/DPreferences.h"
#include "core/object/DCreate.h"
#include "document/DocumentTestSupport.h"
#include "playback/PlayerTestKit.h"
#include "views/WindowStandIns.h"

using Tavrel::PlayState;

namespace tavrel::test {
namespace {

constexpr int64_t kSecond = Quillmarsh::Mox::kTicksPerSecond;

// A player whose window parts are the test's: it records full-screen toggles and answers whether
// the window may be resized (the real answer when told nothing).
class CommandPlayer : public TestPlayer {
 public:
  // Counts the call without touching the window, so a test that needs a full-screen window has to
  // set the window's flag itself.
  void ToggleFullScreen() override { ++fullScreenToggles; }
  bool IsWindowResizable() const override {
    // The count lets a test prove that a command asked the player, and did not come to the same
    // answer by another way.
    ++resizableQuestions;
    return resizable ? *resizable : PlayerControllerXp::IsWindowResizable();
  }
  Zell::DSize ScreenUsableFrame() const override { return usableFrame; }

  // Three cases: true and false replace the answer, and an empty value passes the question on to
  // the portable base class.
  std::optional<bool> resizable;
  Zell::DSize usableFrame{800.0, 450.0};
  int fullScreenToggles = 0;
  mutable int resizableQuestions = 0;
};

// Commands are reached by name through the document, as a menu would reach them. AttachPlayer puts
// a player behind them, Enabled asks whether one may run, Run executes it, and Updated shows what
// its updater writes to a menu item. Tests that attach no player cover the commands' behaviour
// without media.
class DocumentCommandsTest : public DocumentTest {
 protected:
  static constexpr int64_t kFrames = 300;  // ten seconds
  // At a scale of 3000 units a second, 100 units a frame make 30 frames a second, and 300 frames
  // make 30000 units or ten seconds.
  static constexpr int64_t kFrameUnits = 100;
  static constexpr long long kScale = 3000;

  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the player stops while its
    // clock and audio session still exist. Tests that attached none leave the pointer null.
    if (player) player->Stop(PlayerControllerXp::kStopClosed, PlayState::Paused);
  }

  // The document's player, with a video of ten seconds and/or a silent audio track as long.
  void AttachPlayer(bool video, bool audio) {
    // A test may attach twice to change the kind of media. The former player is stopped before it
    // is replaced.
    if (player) player->Stop(PlayerControllerXp::kStopClosed, PlayState::Paused);
    session = std::make_shared<FakeClockSession>(clock);
    player = Zell::DCreate<CommandPlayer>();
    // The lambda holds its own share of the clock, so the clock lives as long as the player can
    // call it. Time moves only when a test changes the value.
    player->SetSystemClock([c = clock] { return c->now.load(); });
    player->SetAudioSession(session);
    player->SetVideoSurface(Zell::DCreate<RecordingSurface>());
    if (video) {
      auto reader = MoxPtr<SyntheticVideoReader>::Create(kFrames, kFrameUnits, kScale);
      reader->Begin();
      player->SetVideoReader(reader.TypeCast<Quillmarsh::Mox::CAssetVideoReader>());
    }
    if (audio) {
      // The factor is 48000 / 3000 = 16, so 300 * 100 * 16 gives 480000 samples, ten seconds like
      // the video.
      auto reader = MoxPtr<SilentAudioReader>::Create(kFrames * kFrameUnits * 16);  // 48 kHz against 3000
      reader->Begin();
      player->SetAudioReader(reader.TypeCast<Quillmarsh::Mox::CAssetAudioReader>(), 48000);
    }
    // The readers are handed over directly, so the duration is set by hand. It has to match the
    // media for the end of the transport to be the end of the last frame.
    player->TransportModel()->durationTicks = FrameTicks(kFrames);
    // PlayerController() answers from this field, so from here on the document's commands act on
    // the new player.
    document->mainWindowController_ = player;
    ASSERT_EQ(document->PlayerController(), player);
  }

  // Frame 30 is 3000 units at a scale of 3000, so FrameTicks(30) equals kSecond.
  static int64_t FrameTicks(int64_t frame) { return Quillmarsh::Mox::CTimeScale(kScale).ToTicks(frame * kFrameUnits); }
  int64_t Position() const { return player->TransportModel()->positionTicks(); }
  double Speed() const { return player->TransportModel()->playbackSpeed(); }

  // Ticks until the running seek has drawn its frame.
  bool FinishSeeking() {
    // The deadline uses the real clock because the test's clock stands still unless moved. A seek
    // that never ends then gives false instead of hanging the run.
    const auto end = std::chrono::steady_clock::now() + tavrel::test::kWaitLimit;
    while (player->CurrentPlayState() == PlayState::Seeking) {
      if (std::chrono::steady_clock::now() > end) return false;
      // The seek completes through callbacks that this thread has to run itself. Waiting without
      // this call would only reach the deadline.
      player->tracker->InvokeCallbacks();
      std::this_thread::yield();
    }
    return true;
  }

  std::shared_ptr<Zell::DCommand> Command(const std::string& name) {
    auto command = document->FindCommand(name);
    // EXPECT, since ASSERT cannot be used in a function that returns a value. A missing command is
    // reported here and handed on as null.
    EXPECT_TRUE(command) << name;
    return command;
  }
  bool Enabled(const std::string& name) {
    auto command = Command(name);
    return command && command->CanExecute();
  }
  void Run(const std::string& name, std::shared_ptr<Zell::DObject> sender = nullptr) {
    if (auto command = Command(name)) EXPECT_TRUE(command->Execute(std::move(sender))) << name;
  }
  // The item as the command's updater leaves it, starting from a title and a state of its own.
  std::shared_ptr<FakeMenuItem> Updated(const std::string& name) {
    auto item = Zell::DCreate<FakeMenuItem>();
    // Neither value is one the updaters are expected to write, so a test can tell an item left
    // alone (-1) from one set to unchecked (0).
    item->title_ = std::string("untouched");
    item->state_ = -1;
    if (auto command = Command(name)) command->UpdateMenuItem(item);
    return item;
  }
  std::string Title(const std::string& name) { return Updated(name)->title_(); }
  int State(const std::string& name) { return Updated(name)->state_(); }
  // The step and the short skip items, forward then backward.
  std::vector<std::string> StepTitles() {
    return {Title("cmd_step_fwd"), Title("cmd_step_bwd"), Title("cmd_skip_fwd_1"), Title("cmd_skip_bwd_1")};
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<FakeClockSession> session;
  std::shared_ptr<CommandPlayer> player;
};

// --- Volume and mute ---

TEST_F(DocumentCommandsTest, VolumeStepsAreUnroundedAndClampAtTheBounds) {
  Model().volume = 1.0;
  EXPECT_FALSE(Enabled("cmd_inc_volume"));
  for (int i = 0; i < 10; ++i) Run("cmd_dec_volume");
  // Ten tenths do not make exactly 1.0: a trace is left and the command stays enabled.
  EXPECT_GT(Model().volume(), 0.0);
  // Subtracting 0.1 ten times from 1.0 in doubles leaves about 1.39e-16. The narrow range fails if
  // a step starts to round or snap to zero.
  EXPECT_NEAR(Model().volume(), 1.4e-16, 0.1e-16);
  EXPECT_TRUE(Enabled("cmd_dec_volume"));
  // The eleventh step would go below zero, and clamping makes it exactly 0.0, which is what
  // finally disables the command.
  Run("cmd_dec_volume");
  EXPECT_EQ(Model().volume(), 0.0);
  EXPECT_FALSE(Enabled("cmd_dec_volume"));

  // Going up has the same effect: ten additions of 0.1 end at 0.9999999999999999, so it takes an
  // eleventh step to reach 1.0.
  for (int i = 0; i < 10; ++i) Run("cmd_inc_volume");
  EXPECT_LT(Model().volume(), 1.0);
  EXPECT_TRUE(Enabled("cmd_inc_volume"));
  Run("cmd_inc_volume");
  EXPECT_EQ(Model().volume(), 1.0);
  EXPECT_FALSE(Enabled("cmd_inc_volume"));

  // A step that would overshoot, 0.95 + 0.1 = 1.05, must end on the bound itself.
  Model().volume = 0.95;
  Run("cmd_inc_volume");
  EXPECT_EQ(Model().volume(), 1.0);
  EXPECT_FALSE(Enabled("cmd_inc_volume"));
}

TEST_F(DocumentCommandsTest, MuteAndMuteInactivesToggleAndShowTheirState) {
  EXPECT_EQ(State("cmd_toggle_mute"), 0);
  Run("cmd_toggle_mute");
  EXPECT_TRUE(Model().mute());
  EXPECT_EQ(State("cmd_toggle_mute"), 1);
  Run("cmd_toggle_mute");
  EXPECT_FALSE(Model().mute());

  ASSERT_TRUE(Zell::DApp());  // the preferences are the application's
  auto preferences = Zell::DPrefs();
  ASSERT_TRUE(preferences);
  // The preference outlives this test, so the checks are made against the value found, and the
  // second toggle puts it back.
  const bool before = preferences->AsBoolForKeyPath("MuteInactives");
  Run("cmd_toggle_mute_inactives");
  EXPECT_EQ(preferences->AsBoolForKeyPath("MuteInactives"), !before);
  EXPECT_EQ(State("cmd_toggle_mute_inactives"), before ? 0 : 1);
  Run("cmd_toggle_mute_inactives");
  EXPECT_EQ(preferences->AsBoolForKeyPath("MuteInactives"), before);
}

// --- Without a player ---

TEST_F(DocumentCommandsTest, WithoutAPlayerTestsSayNoActionsDoNothingAndUpdatersMostlyKeepTheirItems) {
  for (const char* name :
       {"cmd_next_chapter", "cmd_prev_chapter", "cmd_chapters_menu", "cmd_size_half", "cmd_size_actual",
        "cmd_size_double", "cmd_size_fit", "cmd_size_inc", "cmd_size_dec", "cmd_time_hmsf", "cmd_time_frames",
        "cmd_time_timecode", "cmd_toggle_preview_par", "cmd_toggle_preview_gutters"})
    EXPECT_FALSE(Enabled(name)) << name;
  for (const char* name :
       {"cmd_toggle_play", "cmd_ffwd", "cmd_fbwd", "cmd_stop", "cmd_slow_fwd", "cmd_step_fwd", "cmd_skip_fwd_1",
        "cmd_skip_bwd_10", "cmd_jump_start", "cmd_jump_end", "cmd_loop", "cmd_toggle_fullscreen", "cmd_size_half",
        "cmd_toggle_time_format", "cmd_toggle_time_remain"}) {
    // The result is true even though there is nothing to act on: it tells that the command was
    // carried out, not that something changed. cmd_size_half is in both lists, so it may be
    // executed even while its test says no.
    EXPECT_TRUE(Command(name)->Execute(nullptr)) << name;
  }
  EXPECT_TRUE(Enabled("cmd_toggle_play"));
  EXPECT_EQ(Title("cmd_toggle_fullscreen"), "Enter Full Screen");
  EXPECT_EQ(Title("cmd_toggle_play"), "untouched");
  EXPECT_EQ(Title("cmd_step_fwd"), "untouched");
  // Updaters differ without a player: this one and the play and step items leave the item as it
  // was, while loop, full screen and shuttle write their resting state.
  EXPECT_EQ(State("cmd_size_actual"), -1);
  EXPECT_EQ(State("cmd_loop"), 0);
  EXPECT_EQ(Title("cmd_ffwd"), "Play Forward");
}

// --- Transport ---

TEST_F(DocumentCommandsTest, ShuttleTitlesFollowTheSpeedWhilePlaying) {
  AttachPlayer(/*video=*/true, /*audio=*/false);
  // Frame 150 is the middle, five seconds from either end, so playing both ways has room.
  player->Seek(FrameTicks(150));
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(Title("cmd_ffwd"), "Play Forward");
  EXPECT_EQ(Title("cmd_fbwd"), "Play Backward");
  EXPECT_EQ(Title("cmd_toggle_play"), "Play");

  // The rows build on each other, each starting at the speed the previous one left: 0, -1, -2, -1,
  // 1, 2. Forward from -2 first slows to -1, and from -1 goes straight to 1 without a stop. The
  // titles name what the next press would do, so at -2 the forward item reads "Play Backward
  // Slower".
  const struct {
    const char* command;
    double speed;
    const char* forwardTitle;
    const char* backwardTitle;
  } steps[] = {
      {"cmd_fbwd", -1.0, "Play Forward", "Play Backward Faster"},
      {"cmd_fbwd", -2.0, "Play Backward Slower", "Play Backward Faster"},
      {"cmd_ffwd", -1.0, "Play Forward", "Play Backward Faster"},
      {"cmd_ffwd", 1.0, "Play Forward Faster", "Play Backward"},
      {"cmd_ffwd", 2.0, "Play Forward Faster", "Play Forward Slower"},
  };
  for (const auto& step : steps) {
    Run(step.command);
    // ASSERT, because a row that fails would leave the wrong starting speed for all rows after it.
    ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing) << step.command << " to " << step.speed;
    ASSERT_EQ(Speed(), step.speed);
    EXPECT_EQ(Title("cmd_ffwd"), step.forwardTitle) << step.speed;
    EXPECT_EQ(Title("cmd_fbwd"), step.backwardTitle) << step.speed;
    EXPECT_EQ(Title("cmd_toggle_play"), "Pause");
  }
  Run("cmd_stop");
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  // Paused, the speed for titles is 0 whatever the model's speed.
  EXPECT_EQ(Title("cmd_ffwd"), "Play Forward");
  EXPECT_EQ(Title("cmd_fbwd"), "Play Backward");

  Run("cmd_slow_bwd");
  EXPECT_EQ(Speed(), -0.5);
  // The toggle ends in Paused, so the slow command before it must have started playback from the
  // pause, not just set the speed.
  Run("cmd_toggle_play");
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
}

TEST_F(DocumentCommandsTest, WithoutVideoStepsSkipASecondAndShortSkipsFiveSeconds) {
  AttachPlayer(/*video=*/false, /*audio=*/true);
  EXPECT_EQ(StepTitles(), (std::vector<std::string>{"Skip Forward (1 sec.)", "Skip Backward (1 sec.)",
                                                    "Skip Forward (5 sec.)", "Skip Backward (5 sec.)"}));

  // From 0 the commands go to 5, 6, 1, 0 and 10 seconds. The position is read right after each
  // one, as without video there is no frame to wait for.
  Run("cmd_skip_fwd_1");
  EXPECT_EQ(Position(), 5 * kSecond);
  Run("cmd_step_fwd");
  EXPECT_EQ(Position(), 6 * kSecond);
  Run("cmd_skip_bwd_1");
  EXPECT_EQ(Position(), 1 * kSecond);
  Run("cmd_step_bwd");
  EXPECT_EQ(Position(), 0);
  Run("cmd_skip_fwd_10");
  EXPECT_EQ(Position(), 10 * kSecond);
}

TEST_F(DocumentCommandsTest, WithVideoStepsMoveByFramesAndShortSkipsByASecond) {
  AttachPlayer(/*video=*/true, /*audio=*/true);
  EXPECT_EQ(StepTitles(), (std::vector<std::string>{"Step Forward", "Step Backward", "Skip Forward (1 sec.)",
                                                    "Skip Backward (1 sec.)"}));

  Run("cmd_step_fwd");
  // The seek has to end before the next command, which moves on from the frame shown.
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentFrameTime(), kFrameUnits);
  Run("cmd_skip_fwd_1");
  ASSERT_TRUE(FinishSeeking());
  // Frame times are in the reader's units: one frame is 100 and one second 3000, so the skip lands
  // on 3100, frame 31.
  EXPECT_EQ(player->CurrentFrameTime(), kFrameUnits + kScale);

  Run("cmd_jump_end");
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
  // The document has no chapters here, so both answers depend on the position alone: nothing lies
  // ahead at the end, nothing behind at the start.
  EXPECT_FALSE(Enabled("cmd_next_chapter"));
  EXPECT_TRUE(Enabled("cmd_prev_chapter"));
  Run("cmd_jump_start");
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(Position(), 0);
  EXPECT_TRUE(Enabled("cmd_next_chapter"));
  EXPECT_FALSE(Enabled("cmd_prev_chapter"));
}

TEST_F(DocumentCommandsTest, ChaptersAndLoop) {
  AttachPlayer(/*video=*/true, /*audio=*/false);
  auto chapter = Zell::DCreate<SChapter>();
  chapter->time = FrameTicks(90);
  document->chapters = std::vector<std::shared_ptr<SChapter>>{chapter};
  // AttachPlayer links the document to the player only. This sets the link back from the player to
  // the document.
  player->document_ = document;
  Run("cmd_next_chapter");
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(Position(), FrameTicks(90));

  EXPECT_TRUE(Enabled("cmd_chapters_menu"));
  // The updater fills the item passed to it with the chapter entries, so the item serves as the
  // submenu.
  auto menu = Updated("cmd_chapters_menu");
  ASSERT_EQ(menu->GetMenuItems().size(), 1u);
  EXPECT_EQ(menu->GetMenuItems()[0]->AsStringForKeyPath("Command"), "cmd_jump_to_chapter_0");

  EXPECT_EQ(State("cmd_loop"), 0);
  Run("cmd_loop");
  EXPECT_TRUE(player->TransportModel()->loopPlayback());
  EXPECT_EQ(State("cmd_loop"), 1);
}

// --- Marks ---

TEST_F(DocumentCommandsTest, MarksNeedEditModeOnlyAndWriteTheTrimOfTheFrameShown) {
  EXPECT_EQ(document->editMode(), SDocument::kInspectMode);
  EXPECT_FALSE(Enabled("cmd_mark_in"));
  EXPECT_FALSE(Enabled("cmd_mark_out"));
  // Edit mode alone enables the marks. No player is attached yet, so enabled does not mean that
  // there is a frame to mark.
  document->editMode = PlayerControllerXp::kEditMode;
  EXPECT_TRUE(Enabled("cmd_mark_in"));
  EXPECT_TRUE(Enabled("cmd_mark_out"));
  Run("cmd_mark_in");  // no player: nothing

  AttachPlayer(/*video=*/true, /*audio=*/false);
  player->SetPresentation(presentation, PlayerControllerXp::kEditMode);
  player->Seek(FrameTicks(30));
  ASSERT_TRUE(FinishSeeking());
  Run("cmd_mark_in");
  EXPECT_EQ(presentation->trimIn(), FrameTicks(30));
  player->Seek(FrameTicks(60));
  ASSERT_TRUE(FinishSeeking());
  Run("cmd_mark_out");
  // The out mark is the end of the shown frame, which is the start of frame 61. Frame 60 thus
  // stays inside the trim, and frames 30 to 60 make 31 frames.
  EXPECT_EQ(presentation->trimOut(), FrameTicks(61));
  EXPECT_EQ(presentation->trimIn(), FrameTicks(30));
}

// --- Time formats and the picture ---

TEST_F(DocumentCommandsTest, TimeFormatsNeedMediaAndFramesAndTimeCodeNeedVideo) {
  AttachPlayer(/*video=*/false, /*audio=*/true);
  EXPECT_TRUE(Enabled("cmd_time_hmsf"));
  for (const char* name :
       {"cmd_time_frames", "cmd_time_timecode", "cmd_toggle_preview_par", "cmd_toggle_preview_gutters"})
    EXPECT_FALSE(Enabled(name)) << name;

  AttachPlayer(/*video=*/true, /*audio=*/false);
  for (const char* name : {"cmd_time_hmsf", "cmd_time_frames", "cmd_time_timecode", "cmd_toggle_preview_par",
                           "cmd_toggle_preview_gutters"})
    EXPECT_TRUE(Enabled(name)) << name;
  ASSERT_TRUE(Zell::DApp());  // the preferences are the application's
  auto preferences = Zell::DPrefs();
  ASSERT_TRUE(preferences);
  // A format goes to both the model and the stored default, and exactly one of the three items is
  // checked. The order matters for what follows the test: hmsf comes last, so that is the default
  // it leaves.
  for (const std::string format : {"frames", "timecode", "hmsf"}) {
    Run("cmd_time_" + format);
    EXPECT_EQ(Model().timeFormat(), format);
    EXPECT_EQ(preferences->AsStringForKeyPath("DefaultTimeFormat"), format);
    for (const std::string other : {"hmsf", "frames", "timecode"})
      EXPECT_EQ(State("cmd_time_" + other), other == format ? 1 : 0) << format << " " << other;
  }
}

TEST_F(DocumentCommandsTest, TimeDisplayTogglesReachThePlayer) {
  AttachPlayer(/*video=*/true, /*audio=*/false);
  player->SetDocument(document, document->documentModel());
  // Sets a known start for the cycle, which goes from hmsf to frames, timecode and back to hmsf.
  Model().timeFormat = std::string("hmsf");
  for (const std::string format : {"frames", "timecode", "hmsf"}) {
    Run("cmd_toggle_time_format");
    EXPECT_EQ(Model().timeFormat(), format);
  }
  const bool remaining = Model().showRemainingTime();
  Run("cmd_toggle_time_remain");
  EXPECT_EQ(Model().showRemainingTime(), !remaining);
}

TEST_F(DocumentCommandsTest, PixelAspectAndGuttersToggle) {
  AttachPlayer(/*video=*/true, /*audio=*/false);
  // The pixel aspect ratio starts out shown and the gutters hidden. The first item tells its state
  // by a check mark, the second by its title.
  EXPECT_EQ(State("cmd_toggle_preview_par"), 1);
  Run("cmd_toggle_preview_par");
  EXPECT_FALSE(Model().showPAR());
  EXPECT_EQ(State("cmd_toggle_preview_par"), 0);
  EXPECT_EQ(Title("cmd_toggle_preview_gutters"), "Show Gutters");
  Run("cmd_toggle_preview_gutters");
  EXPECT_TRUE(Model().showGutters());
  EXPECT_EQ(Title("cmd_toggle_preview_gutters"), "Hide Gutters");
}

// --- Full screen and window sizes ---

class WindowCommandsTest : public DocumentCommandsTest {
 protected:
  void SetUp() override {
    DocumentCommandsTest::SetUp();
    // The player has to exist before it can be given the window, so this comes first.
    AttachPlayer(/*video=*/true, /*audio=*/false);
    player->SetWindow(window);
  }

  std::shared_ptr<StandInWindow> window = Zell::DCreate<StandInWindow>();
};

TEST_F(WindowCommandsTest, FullScreenTitleFollowsTheWindowAndTheCommandReachesThePlayer) {
  EXPECT_EQ(Title("cmd_toggle_fullscreen"), "Enter Full Screen");
  // The title is read from the window's own flag, and the test's player never changes it, so it is
  // set by hand.
  window->SetBoolForKeyPath(Zell::DWindowXp::kFullscreen, true);
  EXPECT_EQ(Title("cmd_toggle_fullscreen"), "Exit Full Screen");
  Run("cmd_toggle_fullscreen");
  EXPECT_EQ(player->fullScreenToggles, 1);
}

TEST_F(WindowCommandsTest, AWindowThatKeepsItsSizeDisablesEverySizeCommand) {
  const char* const all[] = {"cmd_size_half", "cmd_size_actual", "cmd_size_double",
                             "cmd_size_fit",  "cmd_size_inc",    "cmd_size_dec"};
  // Maximized, as the platform half answers it.
  player->resizable = false;
  for (const char* name : all) EXPECT_FALSE(Enabled(name)) << name;
  // Shows that the items were disabled by the player's answer, and not for want of a player or a
  // picture.
  EXPECT_GT(player->resizableQuestions, 0);

  // Full screen, through the portable answer.
  player->resizable.reset();
  window->SetBoolForKeyPath(Zell::DWindowXp::kFullscreen, true);
  for (const char* name : all) EXPECT_FALSE(Enabled(name)) << name;

  // The window's flag still says full screen, so the size commands turn out to follow the player's
  // answer and not the flag.
  player->resizable = true;
  for (const char* name : {"cmd_size_half", "cmd_size_actual", "cmd_size_double", "cmd_size_fit"})
    EXPECT_TRUE(Enabled(name)) << name;
}

TEST_F(WindowCommandsTest, FitIsCheckedRightAfterFitting) {
  player->resizable = true;
  // The window already fills the usable frame, whatever the fit then does to it.
  window->contentSize_ = Zell::DSize(1920.0, 1080.0);
  Run("cmd_size_fit");
  EXPECT_EQ(State("cmd_size_fit"), 1);
}

}  // namespace
}  // namespace tavrel::test
