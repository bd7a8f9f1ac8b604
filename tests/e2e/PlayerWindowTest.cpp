// The player window of the real program as a user first meets it: it opens on the clip's first
// frame, and its play button plays (the picture moves on, the sink's monitor carries the clip's tone)
// and pauses again.

#include "e2e/E2eTest.h"

#include <thread>

namespace tavrel::e2e {
namespace {

class PlayerWindowTest : public E2eTest {
 protected:
  // Waits until two grabs of the region in a row are equal: the picture has come to rest.
  QImage Settled(const QRect& region) {
    QImage last;
    X().WaitUntil(
        [&] {
          const QImage now = X().GrabRegion(region);
          const bool still = !last.isNull() && Rmse(now, last) < 0.002;
          last = now;
          return still;
        },
        "the picture standing still");
    return last;
  }

  ClipSpec spec_;  // 10 s, 1280x720, 25 fps, 440 Hz
};

TEST_F(PlayerWindowTest, OpensOnTheFirstFrameAndThePlayButtonPlaysAndPauses) {
  const std::string clip = Clip(spec_);
  ASSERT_FALSE(clip.empty());
  auto run = StartProgram({clip});
  const WindowId window = WaitForPlayer(run->Pid(), clip);
  ASSERT_NE(window, 0u);

  const ShownFrame opened = FrameShownOnceDrawn(window, clip, spec_, 0, 2, "opened");
  EXPECT_EQ(opened.frame, 0) << "rmse " << opened.rmse;
  EXPECT_LT(opened.rmse, 0.05);

  const QRect picture = PictureOnScreen(window, QSize(spec_.width, spec_.height), X().GrabScreen());
  ASSERT_FALSE(picture.isEmpty());
  SinkRecorder recorder(Pulse());
  ASSERT_TRUE(PlayUntilThePictureMoves(window, picture, "play"));
  // Recorded until the tone has sounded a while: a busy machine may start the sound late.
  X().WaitUntil([&] { return recorder.SoFar().sounding >= 0.5; }, "the tone on the sink's monitor");
  X().Click(PlayButton(window));
  const SoundMeasure sound = recorder.Stop();
  EXPECT_GT(sound.level, 0.05) << "the tone on the sink's monitor";
  EXPECT_NEAR(sound.frequency, 440.0, 10.0);

  // Paused: the picture rests on a frame of the clip and stays there.
  const QImage paused = Settled(picture);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(Rmse(X().GrabRegion(picture), paused), 0.002) << "the picture moved on after the pause";
  // Wherever it stopped: a busy machine may deliver the click late, so the whole clip is looked in.
  const int lastFrame = static_cast<int>(spec_.seconds * spec_.fps) - 1;
  const ShownFrame rest = FrameShown(window, clip, spec_, 1, lastFrame, "paused");
  EXPECT_GT(rest.frame, 1);
  EXPECT_LT(rest.rmse, 0.05) << "frame " << rest.frame << " at " << rest.picture.x() << "," << rest.picture.y() << " "
                             << rest.picture.width() << "x" << rest.picture.height();
}

}  // namespace
}  // namespace tavrel::e2e
