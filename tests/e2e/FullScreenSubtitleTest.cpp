// A subtitle in full screen in the real program: the transport row, which shows over the picture's
// foot while the pointer is over it, leaves the whole subtitle in sight.

#include "e2e/E2eTest.h"

#include <algorithm>
#include <cstdlib>

namespace tavrel::e2e {
namespace {

class FullScreenSubtitleTest : public E2eTest {
 protected:
  // The bounding box of the subtitle's letters in the screen's rows above `bottom`: the white
  // pixels that ffmpeg's frame of the clip (which carries no subtitle) does not have there.
  QRect Letters(const QImage& screen, const QImage& frame, int bottom) {
    QRect box;
    for (int y = XSession::kHeight / 2; y < bottom; ++y)
      for (int x = 0; x < XSession::kWidth; ++x) {
        const QRgb shown = screen.pixel(x, y), expected = frame.pixel(x, y);
        const bool white = qRed(shown) > 200 && qGreen(shown) > 200 && qBlue(shown) > 200;
        const bool differs = std::abs(qRed(shown) - qRed(expected)) > 96 ||
                             std::abs(qGreen(shown) - qGreen(expected)) > 96 ||
                             std::abs(qBlue(shown) - qBlue(expected)) > 96;
        if (white && differs) box |= QRect(x, y, 1, 1);
      }
    return box;
  }
  // Whether the transport row lies over the screen's foot: the scrubber's white track across most of
  // a row there.
  bool RowShown() {
    const QImage foot = X().GrabRegion(QRect(0, XSession::kHeight - kRowHeight, XSession::kWidth, kRowHeight));
    for (int y = 0; y < foot.height(); ++y) {
      int run = 0, longest = 0;
      for (int x = 0; x < foot.width(); ++x) {
        const QRgb p = foot.pixel(x, y);
        run = qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
      if (longest > XSession::kWidth / 2) return true;
    }
    return false;
  }

  ClipSpec spec_ = [] {
    ClipSpec s;
    s.seconds = 4.0;
    s.toneHz = 0;
    s.subtitle = "A SUBTITLE IN FULL SCREEN";
    return s;
  }();
};

TEST_F(FullScreenSubtitleTest, TheTransportRowLeavesTheWholeSubtitleInSight) {
  const std::string clip = Clip(spec_);
  ASSERT_FALSE(clip.empty());
  auto run = StartProgram({clip});
  WindowId window = WaitForPlayer(run->Pid(), clip);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(X().Activate(window));
  // A step on, so that a frame drawn with its subtitle is shown.
  X().Key("Right");
  ASSERT_TRUE(X().WaitUntil([&] { return FrameShown(window, clip, spec_, 0, 3, "").frame == 1; }, "frame 1"));
  X().Key("F11");
  ASSERT_TRUE(X().WaitUntil(
      [&] {
        window = WaitForPlayer(run->Pid(), clip);
        return X().ClientGeometry(window) == QRect(0, 0, XSession::kWidth, XSession::kHeight);
      },
      "the window covering the screen"));
  const QImage frame = FfmpegFrame(clip, FrameTime(1, spec_.fps) - 0.001, QSize(XSession::kWidth, XSession::kHeight));
  ASSERT_FALSE(frame.isNull());

  // With the pointer resting over the picture the row hides: the subtitle as it is drawn.
  X().MoveMouse(QPoint(XSession::kWidth / 2, 100));
  // Gone once the screen's last rows are the frame's own again.
  const QRect foot(0, XSession::kHeight - 10, XSession::kWidth, 10);
  QRect alone;
  ASSERT_TRUE(X().WaitUntil(
      [&] {
        if (Rmse(X().GrabRegion(foot), frame.copy(foot)) > 0.03) return false;
        alone = Letters(X().GrabScreen(), frame, XSession::kHeight);
        return alone.height() > 10;
      },
      "the subtitle without the transport row"));
  X().KeepScreenshot("row-hidden");

  // With the pointer over the row's place it shows, and stays while the pointer rests there.
  X().MoveMouse(QPoint(XSession::kWidth / 2, XSession::kHeight - 20));
  ASSERT_TRUE(X().WaitUntil([&] { return RowShown(); }, "the transport row over the picture"));
  const int rowTop = XSession::kHeight - kRowHeight;
  QRect withRow;
  const bool whole = X().WaitUntil(
      [&] {
        withRow = Letters(X().GrabScreen(), frame, rowTop);
        return withRow.height() >= alone.height() - 1 && std::abs(withRow.width() - alone.width()) <= 2;
      },
      "the whole subtitle above the transport row");
  X().KeepScreenshot("row-shown");
  EXPECT_TRUE(whole) << "letters " << withRow.width() << "x" << withRow.height() << " at " << withRow.y()
                     << " above the row, " << alone.width() << "x" << alone.height() << " at " << alone.y()
                     << " without it";
}

}  // namespace
}  // namespace tavrel::e2e
