// The scrubber over a 1080p clip with a key frame every 10 s, in the application made in this test
// program: dragged in small steps as a hand drags, the playhead and the time read-out are at the
// pointer as soon as the player has taken each move, and the picture shows a frame near it that it
// could decode at once; the exact frame follows when the pointer rests and at the release. A click
// sent in the same instant as the pointer arrives seeks like any click, also onto a window the
// pointer has never been in.

#include "e2e/E2eTest.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "views/controls/DSysButton.h"

namespace tavrel::e2e {
namespace {

// Remembers where the last pointer move or press over the scrubber was; whatever the application does
// after the event has been handled then sees the player's answer to it.
class PointerProbe : public QObject {
 public:
  explicit PointerProbe(QWidget* scrubber) : scrubber_(scrubber) { scrubber->installEventFilter(this); }
  int LastX() const { return lastX_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == scrubber_.data() &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress))
      lastX_ = int(std::lround(static_cast<QMouseEvent*>(event)->globalPosition().x()));
    return false;
  }

 private:
  QPointer<QWidget> scrubber_;
  int lastX_ = -1;
};

// The clock read-out "MM:SS.hh" left of the scrubber, in seconds; -1 when none shows.
double ElapsedReadout() {
  static const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d\\d)\\.(\\d\\d)$"));
  Zell::DSysButton* leftmost = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || !window->windowTitle().endsWith(QStringLiteral(" - Tavrel"))) continue;
    for (auto* button : window->findChildren<Zell::DSysButton*>()) {
      if (!button->isVisible() || !clock.match(button->Title()).hasMatch()) continue;
      if (!leftmost || button->mapToGlobal(QPoint()).x() < leftmost->mapToGlobal(QPoint()).x()) leftmost = button;
    }
  }
  if (!leftmost) return -1;
  const QRegularExpressionMatch parts = clock.match(leftmost->Title());
  return parts.captured(1).toInt() * 60 + parts.captured(2).toInt() + parts.captured(3).toInt() / 100.0;
}

class ScrubberFollowsE2eTest : public E2eTest {
 protected:
  static ClipSpec Spec() {
    ClipSpec s;
    s.width = 1920;
    s.height = 1080;
    s.seconds = 20.0;
    s.gop = 250;  // key frames at 0 and 10 s
    s.toneHz = 0;
    return s;
  }

  // Waits for the player and its scrubber's track; the probe is put on the scrubber.
  void Open() {
    window_ = WaitForPlayer(getpid(), clip_);
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(X().WaitUntil([&] { return FindTrack(); }, "the scrubber's track in the transport row"));
    const QPoint middle = track_.center();
    const bool probed = InProcessApplication::OnMain([&] {
      QWidget* scrubber = QApplication::widgetAt(middle);
      if (!scrubber) return false;
      probe_ = std::make_shared<PointerProbe>(scrubber);
      return true;
    });
    ASSERT_TRUE(probed) << "no widget under the track at " << middle.x() << "," << middle.y();
  }

  bool FindTrack() {
    track_ = ScrubberTrack(X().GrabScreen(), X().ClientGeometry(window_), kRowHeight);
    return !track_.isEmpty();
  }

  // The seconds the player reads at screen x, and back: the track less half a pixel at each end
  // spans the clip up to its last frame's start.
  double LastSeekableSeconds() const { return spec_.seconds - 1.0 / spec_.fps; }
  double SecondsAt(int x) const { return (x - track_.left() - 0.5) / (track_.width() - 1.0) * LastSeekableSeconds(); }
  // The point over the track nearest to these seconds whose time lies well inside a frame, so that
  // the exact frame cannot be its neighbour; `frame` gets that frame's number.
  QPoint PointAt(double seconds, int* frame) const {
    int x = track_.left() + int(std::lround(seconds / LastSeekableSeconds() * (track_.width() - 1.0)));
    for (;; ++x) {
      const double inFrame = SecondsAt(x) * spec_.fps - std::floor(SecondsAt(x) * spec_.fps);
      if (inFrame > 0.25 && inFrame < 0.75) break;
    }
    *frame = int(std::floor(SecondsAt(x) * spec_.fps));
    return QPoint(x, track_.top() + 6);
  }

  double PlayheadX() { return e2e::PlayheadX(X().GrabRegion(PlayheadRow(track_)), track_); }
  bool UnderThePointer(double playhead, QPoint at) const {
    return PlayheadAtPointer(playhead, at.x(), (track_.width() - 1.0) / (LastSeekableSeconds() * spec_.fps));
  }

  // Once the application has handled the pointer's move or press at `at` (whatever it runs next comes
  // after), the time read-out tells the time under the pointer, to the frame.
  void ExpectReadoutAtThePointer(QPoint at, const std::string& name) {
    double readout = -1;
    const bool handled = X().WaitUntil(
        [&] {
          const auto [x, shown] =
              InProcessApplication::OnMain([&] { return std::make_pair(probe_->LastX(), ElapsedReadout()); });
          readout = shown;
          return x == at.x();
        },
        name + ": the scrubber taking the pointer at " + std::to_string(at.x()));
    ASSERT_TRUE(handled);
    EXPECT_NEAR(readout, SecondsAt(at.x()), 1.0 / spec_.fps + 0.011)
        << name << ": the read-out trails the pointer at x " << at.x() << " (" << SecondsAt(at.x()) << " s)";
  }

  // Waits until the playhead is under the pointer and the picture is one the player could show at
  // once: the key frame before `frame`, or a decoded frame from there up to it.
  void ExpectNearFrame(QPoint at, int frame, const std::string& name) {
    const int key = frame / spec_.gop * spec_.gop;
    ShownFrame shown;
    double playhead = -1;
    const bool near = X().WaitUntil(
        [&] {
          playhead = PlayheadX();
          if (!UnderThePointer(playhead, at)) return false;
          shown = FrameShown(window_, clip_, spec_, key, frame, "");
          return shown.rmse < 0.05;
        },
        name + ": the playhead at " + std::to_string(at.x()) + " and a frame from " + std::to_string(key) + " to " +
            std::to_string(frame));
    EXPECT_TRUE(near) << name << ": playhead at " << playhead << ", frame " << shown.frame << " (rmse " << shown.rmse
                      << ")";
  }

  void ExpectExactFrame(QPoint at, int frame, const std::string& name) {
    E2eTest::ExpectExactFrame(window_, clip_, spec_, frame, name);
    EXPECT_TRUE(UnderThePointer(PlayheadX(), at)) << name << ": the playhead is not at the pointer";
    const double readout = InProcessApplication::OnMain([] { return ElapsedReadout(); });
    EXPECT_NEAR(readout, SecondsAt(at.x()), 1.0 / spec_.fps + 0.011) << name << ": the read-out";
  }

  ClipSpec spec_ = Spec();
  std::string clip_;
  WindowId window_ = 0;
  QRect track_;
  std::shared_ptr<PointerProbe> probe_;
};

TEST_F(ScrubberFollowsE2eTest, ADragInSmallStepsKeepsThePlayheadAtThePointerAndTheExactFrameComesAtRest) {
  clip_ = Clip(spec_);
  ASSERT_FALSE(clip_.empty());
  ASSERT_TRUE(RunInProcess({clip_}, [&] {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(X().Activate(window_));
    int frame = 0;
    QPoint at = PointAt(11.1, &frame);
    X().MoveMouse(at);
    X().ButtonDown();
    ExpectNearFrame(at, frame, "pressed");
    ExpectReadoutAtThePointer(at, "pressed");
    // Half a second a step, each move sent as soon as the player has taken the last: faster than a
    // picture deep in the group decodes, as a hand drags.
    for (int step = 1; step <= 12; ++step) {
      at = PointAt(11.1 + 0.5 * step, &frame);
      X().MoveMouse(at);
      ExpectReadoutAtThePointer(at, "step " + std::to_string(step));
    }
    X().KeepScreenshot("dragged");
    ExpectNearFrame(at, frame, "dragged");
    ExpectReadoutAtThePointer(at, "dragged");
    // Resting, still held.
    ExpectExactFrame(at, frame, "resting");
    // Straight on and let go there.
    at = PointAt(18.3, &frame);
    X().MoveMouse(at);
    X().ButtonUp();
    ExpectExactFrame(at, frame, "released");
    InProcessApplication::OnMain([&] { probe_.reset(); });
  }));
}

TEST_F(ScrubberFollowsE2eTest, AClickSentAsThePointerArrivesSeeksThereAlsoIntoAWindowThePointerWasNeverIn) {
  clip_ = Clip(spec_);
  ASSERT_FALSE(clip_.empty());
  // Out of the way before the window opens, so that its first pointer event is the click's.
  const QPoint corner(XSession::kWidth - 2, XSession::kHeight - 2);
  X().MoveMouse(corner);
  ASSERT_TRUE(RunInProcess({clip_}, [&] {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_FALSE(X().FrameGeometry(window_).contains(corner)) << "the window opened under the pointer";
    int frame = 0;
    QPoint at = PointAt(6.3, &frame);
    ASSERT_TRUE(X().ClickOnArrival(at));
    ExpectExactFrame(at, frame, "first-pointer-event");
    // From over the picture, the window's own now.
    X().MoveMouse(X().ClientGeometry(window_).center());
    at = PointAt(14.7, &frame);
    ASSERT_TRUE(X().ClickOnArrival(at));
    ExpectExactFrame(at, frame, "from-the-picture");
    InProcessApplication::OnMain([&] { probe_.reset(); });
  }));
}

}  // namespace
}  // namespace tavrel::e2e
