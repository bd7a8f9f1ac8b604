// Two player windows of one process, the later one over the earlier: each shows its own frames on
// the screen where it is not covered, for two clips and for one clip opened twice.

#include "e2e/E2eTest.h"

#include <map>
#include <string>
#include <tuple>

namespace tavrel::e2e {
namespace {

class TwoWindowsTest : public E2eTest {
 protected:
  static ClipSpec Spec(int width, int height, double hue) {
    ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seconds = 2.0;
    spec.toneHz = 0;
    spec.hueStart = hue;
    return spec;
  }

  // The part of the window's picture that `covered` (screen coordinates) leaves in sight, against
  // the same part of ffmpeg's first frame of the clip: its error. The frame is decoded once for each
  // size the picture is looked at.
  double PartError(WindowId window, const std::string& clip, const ClipSpec& spec, const QRect& covered,
                   const QImage& screen, QImage* part) {
    const QRect picture = PictureOnScreen(window, QSize(spec.width, spec.height), screen);
    // The picture's columns left of the cover, or its rows above it.
    QRect visible = picture;
    if (covered.left() > picture.left() + picture.width() / 4)
      visible.setRight(std::min(picture.right(), covered.left() - 1));
    else if (covered.top() > picture.top() + picture.height() / 4)
      visible.setBottom(std::min(picture.bottom(), covered.top() - 1));
    else if (covered.intersects(picture))
      return 1.0;
    QImage& reference = references_[{clip, picture.width(), picture.height()}];
    if (reference.isNull()) reference = FfmpegFrame(clip, FrameTime(0, spec.fps), picture.size());
    *part = screen.copy(visible);
    return Rmse(*part, reference.copy(visible.translated(-picture.topLeft())));
  }

  void ExpectBothShown(const std::string& first, const ClipSpec& firstSpec, const std::string& second,
                       const ClipSpec& secondSpec, const std::string& name) {
    auto run = StartProgram({first, second});
    // The same two windows in two looks in a row: Qt may replace a window's X window at first.
    std::vector<WindowId> windows, seen;
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          std::vector<WindowId> now;
          for (WindowId window : X().WindowsOfProcess(run->Pid()))
            if (X().Title(window).ends_with(" - Tavrel")) now.push_back(window);
          if (now.size() == 2 && now == seen) windows = now;
          seen = now;
          return windows.size() == 2;
        },
        name + ": two player windows"));
    // The earlier window at the top left, the later one over its lower right part.
    WindowId lower = windows[0], upper = windows[1];
    if (X().Title(lower) != PlayerTitle(first)) std::swap(lower, upper);
    ASSERT_TRUE(X().Move(lower, QPoint(40, 60)));
    ASSERT_TRUE(X().Move(upper, QPoint(700, 420)));
    ASSERT_TRUE(X().Activate(upper));
    const QRect cover = X().FrameGeometry(upper);
    // The windows repaint what the moves uncovered in their own time: the frames decoded first, then
    // the screen looked at until both show theirs.
    QImage screen = X().GrabScreen(), upperPart, lowerPart;
    double upperError = PartError(upper, second, secondSpec, QRect(), screen, &upperPart);
    double lowerError = PartError(lower, first, firstSpec, cover, screen, &lowerPart);
    X().WaitUntil(
        [&] {
          screen = X().GrabScreen();
          upperError = PartError(upper, second, secondSpec, QRect(), screen, &upperPart);
          lowerError = PartError(lower, first, firstSpec, cover, screen, &lowerPart);
          return upperError < 0.05 && lowerError < 0.05;
        },
        name + ": each window showing its own frame");
    X().KeepScreenshot(name, screen);
    X().KeepScreenshot(name + "-upper", upperPart);
    X().KeepScreenshot(name + "-lower", lowerPart);
    EXPECT_LT(upperError, 0.05) << name;
    EXPECT_LT(lowerError, 0.05) << name;
    // The upper window's picture is no plain black: it shows its own clip, not the other one.
    EXPECT_TRUE(NotBlank(screen.copy(PictureOnScreen(upper, QSize(secondSpec.width, secondSpec.height), screen))));
  }

  // ffmpeg's first frames by clip and size.
  std::map<std::tuple<std::string, int, int>, QImage> references_;
};

TEST_F(TwoWindowsTest, OverlappingWindowsOfTwoClipsEachShowTheirOwnFrames) {
  const ClipSpec firstSpec = Spec(1280, 720, 0.0), secondSpec = Spec(960, 540, 0.5);
  const std::string first = Clip(firstSpec), second = Clip(secondSpec);
  ASSERT_FALSE(first.empty() || second.empty());
  ExpectBothShown(first, firstSpec, second, secondSpec, "two-clips");
}

TEST_F(TwoWindowsTest, OneClipOpenedTwiceShowsInBothWindows) {
  const ClipSpec spec = Spec(960, 540, 0.5);
  const std::string clip = Clip(spec);
  ASSERT_FALSE(clip.empty());
  ExpectBothShown(clip, spec, clip, spec, "same-clip");
}

}  // namespace
}  // namespace tavrel::e2e
