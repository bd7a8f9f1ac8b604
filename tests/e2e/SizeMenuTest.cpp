// The window-size menu at the right end of the player's menu strip, chosen as a user does (a click
// on its button, the arrow keys and Return), before and after a round trip through full screen;
// and the window's whole frame, title bar included, inside the screen for a clip as large as it.

#include "e2e/E2eTest.h"

namespace tavrel::e2e {
namespace {

class SizeMenuTest : public E2eTest {
 protected:
  void Open(const ClipSpec& spec) {
    spec_ = spec;
    clip_ = Clip(spec_);
    ASSERT_FALSE(clip_.empty());
    run_ = StartProgram({clip_});
    window_ = WaitForPlayer(run_->Pid(), clip_);
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(X().Activate(window_));
  }

  // The entry `downs` steps down the size menu ("Show Percentage" is the first, "Half Size" the
  // second, then "Actual Size" and "Double Size").
  void Choose(int downs, const std::string& name) {
    ASSERT_TRUE(OpenSizeMenu(window_, name));
    for (int n = 0; n < downs; ++n) X().Key("Down");
    X().KeepScreenshot(name + "-menu");
    X().Key("Return");
  }
  // The picture's width once the window has taken the size.
  bool WaitForPictureWidth(int width, const std::string& name) {
    return X().WaitUntil([&] { return PictureWidth() == width; }, name + ": a picture " + std::to_string(width) +
                                                                      " wide (" + std::to_string(PictureWidth()) + ")");
  }
  int PictureWidth() { return X().ClientGeometry(window_).width(); }

  void ExpectEntriesWork(const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(Choose(2, name + "-half"));
    ASSERT_TRUE(WaitForPictureWidth(spec_.width / 2, name + " Half Size"));
    ASSERT_NO_FATAL_FAILURE(Choose(3, name + "-actual"));
    ASSERT_TRUE(WaitForPictureWidth(spec_.width, name + " Actual Size"));
    ASSERT_NO_FATAL_FAILURE(Choose(4, name + "-double"));
    // Twice as large as the screen allows: wider than the actual size, inside the screen.
    ASSERT_TRUE(X().WaitUntil([&] { return PictureWidth() > spec_.width; }, name + ": Double Size growing"));
    EXPECT_TRUE(QRect(0, 0, XSession::kWidth, XSession::kHeight).contains(X().FrameGeometry(window_)))
        << name << ": the doubled window leaves the screen";
  }

  ClipSpec spec_;
  std::string clip_;
  std::unique_ptr<ProgramRun> run_;
  WindowId window_ = 0;
};

TEST_F(SizeMenuTest, EachEntryResizesTheWindowBeforeAndAfterFullScreen) {
  ClipSpec spec;
  spec.seconds = 2.0;
  spec.toneHz = 0;
  ASSERT_NO_FATAL_FAILURE(Open(spec));
  ASSERT_NO_FATAL_FAILURE(ExpectEntriesWork("before"));
  // Full screen gives the window a new X window, and leaving it another.
  X().Key("F11");
  ASSERT_TRUE(X().WaitUntil(
      [&] {
        window_ = WaitForPlayer(run_->Pid(), clip_);
        return X().ClientGeometry(window_).size() == QSize(XSession::kWidth, XSession::kHeight);
      },
      "the window filling the screen"));
  X().Key("Escape");
  // The window found first may be the full-screen one on its way out, already at its old size: the
  // player's window is found afresh and asked for the focus in each round, until the one found has it.
  ASSERT_TRUE(X().WaitUntil(
      [&] {
        window_ = WaitForPlayer(run_->Pid(), clip_);
        if (window_ == 0 || X().ClientGeometry(window_).width() >= XSession::kWidth) return false;
        if (X().FocusedWindow() == window_) return true;
        X().Run({"xdotool", "windowactivate", std::to_string(window_)});
        return false;
      },
      "the window leaving full screen, with the focus"));
  ASSERT_NO_FATAL_FAILURE(ExpectEntriesWork("after"));
}

TEST_F(SizeMenuTest, AClipAsLargeAsTheScreenKeepsTheWholeWindowOnIt) {
  ClipSpec spec;
  spec.width = 1920;
  spec.height = 1080;
  spec.seconds = 1.0;
  spec.toneHz = 0;
  ASSERT_NO_FATAL_FAILURE(Open(spec));
  const QRect screen(0, 0, XSession::kWidth, XSession::kHeight);
  // The window manager frames the window after it is shown: wait for the window to settle inside.
  X().WaitUntil([&] { return screen.contains(X().FrameGeometry(window_)); }, "the framed window inside the screen");
  const QRect frame = X().FrameGeometry(window_);
  const FrameExtents extents = X().Extents(window_);
  X().KeepScreenshot("large");
  EXPECT_GT(extents.top, 0) << "the window manager names no frame";
  EXPECT_TRUE(screen.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
}

}  // namespace
}  // namespace tavrel::e2e
