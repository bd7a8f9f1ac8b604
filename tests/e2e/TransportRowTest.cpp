// The transport row of the real program's player window under the pointer: its controls stay where
// they are whatever they show, so that the mute button clicked twice at one spot ends unmuted (the
// sound plays), and cycling the time read-out's format leaves the scrubber's start where it was.

#include "e2e/E2eTest.h"

#include <string>
#include <utility>

namespace tavrel::e2e {
namespace {

bool White(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200; }

class TransportRowTest : public E2eTest {
 protected:
  void Open() {
    clip_ = Clip(spec_);
    ASSERT_FALSE(clip_.empty());
    run_ = StartProgram({clip_});
    window_ = WaitForPlayer(run_->Pid(), clip_);
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(X().Activate(window_));
    ASSERT_TRUE(X().WaitUntil([&] { return Track().first >= 0; }, "the scrubber's track in the transport row"));
  }

  // The scrubber's track: the longest white run in the transport row (the track's top edge), as
  // (left, width); a left of -1 when there is none.
  std::pair<int, int> Track() {
    const QImage screen = X().GrabScreen();
    const QRect client = X().ClientGeometry(window_);
    int bestLeft = -1, best = 0;
    for (int y = client.bottom() - kRowHeight; y < client.bottom() - 8; ++y) {
      int run = 0;
      for (int x = client.left(); x <= client.right() + 1; ++x) {
        if (x <= client.right() && White(screen.pixel(x, y))) {
          ++run;
          continue;
        }
        if (run > 200 && run < client.width() - 200 && run > best) {
          best = run;
          bestLeft = x - run;
        }
        run = 0;
      }
    }
    return {bestLeft, best};
  }

  // The row's controls from its ends: the play button and the first read-out at the left, the
  // volume bars and the mute button at the right.
  QRect Around(QPoint centre, int width) const { return QRect(centre.x() - width / 2, centre.y() - 12, width, 24); }
  QPoint MuteButton() {
    const QRect client = X().ClientGeometry(window_);
    return QPoint(client.right() - 68, client.bottom() - 36);
  }
  QPoint FirstReadout() {
    const QRect client = X().ClientGeometry(window_);
    return QPoint(client.left() + 72, client.bottom() - 36);
  }
  // The second read-out lies just left of the mute button.
  QRect SecondReadout() {
    const QPoint mute = MuteButton();
    return QRect(mute.x() - 12 - 6 - 60, mute.y() - 10, 60, 20);
  }

  // Waits until the region differs from (or, with `same`, matches) the picture.
  bool WaitRegion(const QRect& region, const QImage& picture, bool same, const std::string& what) {
    return X().WaitUntil(
        [&] {
          const double error = Rmse(X().GrabRegion(region), picture, region.width());
          return same ? error < 0.01 : error > 0.03;
        },
        what);
  }

  ClipSpec spec_;  // 10 s, 1280x720, 25 fps, 440 Hz
  std::string clip_;
  std::unique_ptr<ProgramRun> run_;
  WindowId window_ = 0;
};

TEST_F(TransportRowTest, TheMuteButtonClickedTwiceAtOneSpotEndsUnmuted) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const QPoint mute = MuteButton();
  const QRect speaker = Around(mute, 24);
  const QImage unmuted = X().GrabRegion(speaker);
  const QImage readout = X().GrabRegion(SecondReadout());
  X().KeepScreenshot("before");

  X().Click(mute);
  ASSERT_TRUE(WaitRegion(speaker, unmuted, false, "the button showing the muted speaker"));
  X().KeepScreenshot("muted");
  // The volume bars stay (dimmed), so the button did not move: the same spot unmutes.
  X().Click(mute);
  EXPECT_TRUE(WaitRegion(speaker, unmuted, true, "the button showing the speaker again"));
  X().KeepScreenshot("unmuted");
  EXPECT_LT(Rmse(X().GrabRegion(SecondReadout()), readout, SecondReadout().width()), 0.01)
      << "the second click changed the read-out beside the button";

  // And the sound plays.
  SinkRecorder recorder(Pulse());
  const QRect picture = PictureOnScreen(window_, QSize(spec_.width, spec_.height), X().GrabScreen());
  ASSERT_TRUE(PlayUntilThePictureMoves(window_, picture, "play"));
  X().WaitUntil([&] { return recorder.SoFar().level > 0.05; }, "the tone on the sink's monitor");
  X().Click(PlayButton(window_));
  const SoundMeasure sound = recorder.Stop();
  EXPECT_GT(sound.level, 0.05) << "the clip's tone after muting and unmuting";
}

TEST_F(TransportRowTest, CyclingTheTimeFormatLeavesTheScrubberWhereItWas) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::pair<int, int> track = Track();
  const QRect readout = Around(FirstReadout(), 40);
  // Clock, frames, time code, and the clock again.
  for (const char* format : {"frames", "timecode", "clock"}) {
    const QImage before = X().GrabRegion(readout);
    X().Click(FirstReadout());
    ASSERT_TRUE(WaitRegion(readout, before, false, std::string("the read-out in the ") + format + " format"));
    X().KeepScreenshot(format);
    const std::pair<int, int> now = Track();
    EXPECT_EQ(now.first, track.first) << "the scrubber's start moved with the " << format << " format";
    EXPECT_EQ(now.second, track.second) << "the scrubber's width changed with the " << format << " format";
  }
}

}  // namespace
}  // namespace tavrel::e2e
