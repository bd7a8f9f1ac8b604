// The transport keys as a user presses them on the real program's player window: Space plays (the
// picture moves on, the sink's monitor carries the tone) and pauses; Right and Left step one frame
// each, and Home goes back to the first. The keys reach the player whatever was clicked before: the
// picture, the size button of the menu strip, and in full screen, which covers the whole screen and
// gives the window its frame and place back on Escape. Each of those is a test of its own, so that
// one alone stays well inside the time an e2e test may take on a busy machine.

#include "e2e/E2eTest.h"

namespace tavrel::e2e {
namespace {

class PlayerKeysTest : public E2eTest {
 protected:
  void Open() {
    clip_ = Clip(spec_);
    ASSERT_FALSE(clip_.empty());
    run_ = StartProgram({clip_});
    window_ = WaitForPlayer(run_->Pid(), clip_);
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(X().Activate(window_));
    // Every frame a pause or a step is looked for among, decoded now: on a busy machine that takes
    // seconds, which must not count against a wait for the picture.
    FrameShown(window_, clip_, spec_, 0, LastFrame(), "");
  }
  int LastFrame() const { return static_cast<int>(spec_.seconds * spec_.fps) - 1; }
  QRect Picture() { return PictureOnScreen(window_, QSize(spec_.width, spec_.height), X().GrabScreen()); }

  // Space plays until the picture has moved on, Space pauses; the frame it rests on.
  int PlayAndPause(const std::string& name) {
    // The first frame whole before Space: a menu closed a moment ago may still lie over the picture,
    // and its vanishing would pass for the play.
    const ShownFrame start = FrameShownOnceDrawn(window_, clip_, spec_, 0, 0, name + "-before-space");
    if (start.rmse >= 0.05) return -1;
    const QRect picture = Picture();
    const QImage before = X().GrabRegion(picture);
    X().Key("space");
    if (!X().WaitUntil([&] { return Rmse(X().GrabRegion(picture), before) > 0.02; }, name + ": Space playing"))
      return -1;
    X().Key("space");
    QImage last;
    X().WaitUntil(
        [&] {
          const QImage now = X().GrabRegion(picture);
          const bool still = !last.isNull() && Rmse(now, last) < 0.002;
          last = now;
          return still;
        },
        name + ": Space pausing");
    // Anywhere in the clip: under load the play goes on for longer before the pause lands.
    const ShownFrame rest = FrameShown(window_, clip_, spec_, 1, LastFrame(), name + "-paused");
    EXPECT_LT(rest.rmse, 0.05) << name << ": the paused picture is no frame of the clip";
    return rest.frame;
  }
  // The key steps from the frame to the next (+1) or the one before (-1).
  void Step(const std::string& key, int from, int by, const std::string& name) {
    X().Key(key);
    ShownFrame shown;
    X().WaitUntil(
        [&] {
          shown = FrameShown(window_, clip_, spec_, std::max(0, from - 3), from + 3, "");
          return shown.frame == from + by && shown.rmse < 0.05;
        },
        name + ": " + key + " showing frame " + std::to_string(from + by));
    X().KeepScreenshot(name);
  }
  // Plays, pauses, steps on and back from where the pause landed, and goes Home to the first frame.
  void PlayPauseAndStep(const std::string& name) {
    const int paused = PlayAndPause(name);
    ASSERT_GT(paused, 0) << name;
    ASSERT_LT(paused, LastFrame()) << name << ": the play reached the last frame before the pause";
    Step("Right", paused, 1, name + "-right");
    Step("Left", paused + 1, -1, name + "-left");
    X().Key("Home");
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          const ShownFrame shown = FrameShown(window_, clip_, spec_, 0, 2, "");
          return shown.frame == 0 && shown.rmse < 0.05;
        },
        name + ": Home showing the first frame"));
  }

  ClipSpec spec_;  // 10 s, 1280x720, 25 fps, 440 Hz
  std::string clip_;
  std::unique_ptr<ProgramRun> run_;
  WindowId window_ = 0;
};

TEST_F(PlayerKeysTest, SpacePlaysWithItsToneAndPauses) {
  ASSERT_NO_FATAL_FAILURE(Open());
  SinkRecorder recorder(Pulse());
  const QRect picture = Picture();
  const QImage before = X().GrabRegion(picture);
  X().Key("space");
  ASSERT_TRUE(X().WaitUntil([&] { return Rmse(X().GrabRegion(picture), before) > 0.02; }, "Space playing"));
  // Recorded until the tone has sounded a while: a busy machine may start the sound late.
  X().WaitUntil([&] { return recorder.SoFar().sounding >= 0.4; }, "the tone on the sink's monitor");
  X().Key("space");
  const SoundMeasure sound = recorder.Stop();
  EXPECT_GT(sound.level, 0.05) << "the tone on the sink's monitor";
  EXPECT_NEAR(sound.frequency, 440.0, 10.0);
}

TEST_F(PlayerKeysTest, ArrowsStepInTheOpenedWindow) {
  ASSERT_NO_FATAL_FAILURE(Open());
  PlayPauseAndStep("window");
}

TEST_F(PlayerKeysTest, ArrowsStepAfterAClickOnThePicture) {
  ASSERT_NO_FATAL_FAILURE(Open());
  X().Click(Picture().center());
  PlayPauseAndStep("picture-clicked");
}

// The size button at the strip's right end opens its menu; Escape closes it again.
TEST_F(PlayerKeysTest, ArrowsStepAfterTheSizeButtonsMenuClosed) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(OpenSizeMenu(window_, "size-button"));
  X().KeepScreenshot("size-menu");
  X().Key("Escape");
  PlayPauseAndStep("size-button-clicked");
}

TEST_F(PlayerKeysTest, ArrowsStepInFullScreenAndEscapeGivesTheWindowItsFrameAndPlaceBack) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const QRect framed = X().FrameGeometry(window_);
  X().Key("F11");
  ASSERT_TRUE(X().WaitUntil(
      [&] {
        window_ = WaitForPlayer(run_->Pid(), clip_);
        return X().ClientGeometry(window_) == QRect(0, 0, XSession::kWidth, XSession::kHeight);
      },
      "the window covering the screen"));
  PlayPauseAndStep("full-screen");

  X().Key("Escape");
  const bool back = X().WaitUntil(
      [&] {
        window_ = WaitForPlayer(run_->Pid(), clip_);
        return X().Extents(window_).top > 0 && X().FrameGeometry(window_) == framed;
      },
      "the window back in its frame and place");
  const QRect frame = X().FrameGeometry(window_);
  EXPECT_TRUE(back) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                    << ", before full screen " << framed.x() << "," << framed.y() << " " << framed.width() << "x"
                    << framed.height();
}

}  // namespace
}  // namespace tavrel::e2e
