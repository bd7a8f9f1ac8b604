// The scrubber of the real program's player window, dragged and clicked as a user does: while the
// button is held the playhead stays under the pointer and the picture follows it, the release shows
// the exact frame of where the pointer was let go, and a click made the moment the pointer arrives
// seeks there.

#include "e2e/E2eTest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tavrel::e2e {
namespace {

class ScrubberDragTest : public E2eTest {
 protected:
  void Open() {
    clip_ = Clip(spec_);
    ASSERT_FALSE(clip_.empty());
    run_ = StartProgram({clip_});
    window_ = WaitForPlayer(run_->Pid(), clip_);
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(X().Activate(window_));
    ASSERT_TRUE(X().WaitUntil([&] { return FindTrack(); }, "the scrubber's track in the transport row"));
  }

  // The track's outline on the screen.
  bool FindTrack() {
    track_ = ScrubberTrack(X().GrabScreen(), X().ClientGeometry(window_), kRowHeight);
    return !track_.isEmpty();
  }

  // The x of the pointer at this fraction of the track. The player reads the pointer as a fraction of
  // the track less half a pixel at each end; the point is moved so that its time lies well inside a
  // frame, and the release's exact frame cannot be the neighbour of the one worked out here.
  QPoint PointAt(double fraction, int* frame) {
    const double usable = track_.width() - 1.0;
    int x = track_.left() + int(std::lround(usable * fraction));
    for (;; ++x) {
      const double seconds = (x - track_.left() - 0.5) / usable * LastSeekableSeconds();
      const double inFrame = seconds * spec_.fps - std::floor(seconds * spec_.fps);
      if (inFrame > 0.25 && inFrame < 0.75) {
        *frame = int(std::floor(seconds * spec_.fps));
        break;
      }
    }
    return QPoint(x, track_.top() + 6);
  }
  double LastSeekableSeconds() const { return spec_.seconds - 1.0 / spec_.fps; }

  // Decodes the frames first..last that the waits below compare the picture with, before any of
  // them: on a busy machine that takes seconds, which must not count against a wait.
  void DecodeFrames(int first, int last) { FrameShown(window_, clip_, spec_, std::max(0, first), last, ""); }

  double PlayheadX() { return e2e::PlayheadX(X().GrabRegion(PlayheadRow(track_)), track_); }
  bool UnderThePointer(double playhead, QPoint at) const {
    return PlayheadAtPointer(playhead, at.x(), (track_.width() - 1.0) / (LastSeekableSeconds() * spec_.fps));
  }

  // Waits until the playhead lies under the pointer at `at` and the picture shows a frame less than a
  // key-frame interval from `frame`.
  void ExpectFollowing(QPoint at, int frame, const std::string& name) {
    ShownFrame shown;
    double playhead = -1;
    const bool followed = X().WaitUntil(
        [&] {
          playhead = PlayheadX();
          if (!UnderThePointer(playhead, at)) return false;
          shown = FrameShown(window_, clip_, spec_, std::max(0, frame - spec_.gop), frame + spec_.gop, "");
          return shown.rmse < 0.05 && std::abs(shown.frame - frame) < spec_.gop;
        },
        name + ": the playhead at " + std::to_string(at.x()) + " and a frame near " + std::to_string(frame));
    X().KeepScreenshot(name);
    EXPECT_TRUE(followed) << name << ": playhead at " << playhead << ", frame " << shown.frame << " (rmse "
                          << shown.rmse << ")";
  }
  void ExpectExactFrame(int frame, const std::string& name) {
    E2eTest::ExpectExactFrame(window_, clip_, spec_, frame, name);
  }

  ClipSpec spec_ = [] {
    ClipSpec s;  // 10 s, 1280x720, 25 fps, a key frame each second
    s.toneHz = 0;
    return s;
  }();
  std::string clip_;
  std::unique_ptr<ProgramRun> run_;
  WindowId window_ = 0;
  QRect track_;
};

TEST_F(ScrubberDragTest, TheFrameAndThePlayheadFollowADragAndTheReleaseShowsTheExactFrame) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The pointer's stops, 10 % to 60 % of the track, and the frames under them.
  std::vector<std::pair<QPoint, int>> stops;
  for (int percent = 10; percent <= 60; percent += 10) {
    int under = 0;
    const QPoint point = PointAt(percent / 100.0, &under);
    stops.emplace_back(point, under);
  }
  DecodeFrames(stops.front().second - spec_.gop, stops.back().second + spec_.gop);
  QPoint at = stops.front().first;
  int frame = stops.front().second;
  X().MoveMouse(at);
  X().ButtonDown();
  ExpectFollowing(at, frame, "pressed-10");
  for (size_t stop = 1; stop < stops.size(); ++stop) {
    // In small moves, as a hand drags.
    const QPoint from = at;
    std::tie(at, frame) = stops[stop];
    for (int k = 1; k <= 4; ++k) X().MoveMouse(from + (at - from) * k / 4);
    ExpectFollowing(at, frame, "dragged-" + std::to_string(10 * (stop + 1)));
  }
  X().ButtonUp();
  ExpectExactFrame(frame, "released-60");
  EXPECT_TRUE(UnderThePointer(PlayheadX(), at)) << "the playhead left the pointer on the release";
}

TEST_F(ScrubberDragTest, AClickTheMomentThePointerArrivesSeeksThere) {
  ASSERT_NO_FATAL_FAILURE(Open());
  int frame = 0;
  const QPoint at = PointAt(0.3, &frame);
  DecodeFrames(frame - 3, frame + 3);
  // From over the picture straight to the track, and the button at once.
  X().MoveMouse(X().ClientGeometry(window_).center());
  X().Click(at);
  ExpectExactFrame(frame, "clicked-30");
  EXPECT_TRUE(UnderThePointer(PlayheadX(), at)) << "the playhead is not where the click was";
}

}  // namespace
}  // namespace tavrel::e2e
