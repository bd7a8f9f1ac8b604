#pragma once
// The end-to-end harness: the fixture every test in tests/e2e derives from, and the one header such a
// test includes. Tests run under the CTest label "e2e", after the sound tests, one at a time (they share
// the sound server's default sink), each in a process of its own.
//
// Each test gets, in SetUp:
//   X()      its own X server (Xvfb -displayfd, 1920x1080x24, -nolisten tcp) with openbox managing it
//            (XSession.h), and
//   Pulse()  the run's PulseAudio server (PULSE_SERVER, as test.sh starts it; else a private one made
//            for the test with scripts/start-pulseaudio.sh) (SinkRecorder.h).
// SetUp fails the test when either cannot be had.
//
// Two kinds of test:
//   (a) The real program: `auto run = StartProgram({clip})` starts the built tavrel executable with
//       the files as its arguments, a fresh HOME (XDG folders inside it), QT_QPA_PLATFORM=xcb, no
//       session bus, the run's sound server; its output goes to program.log (ProgramRun.h).
//       `WaitForPlayer(run->Pid(), clip)` waits for the clip's player window.
//   (b) In-process: `RunInProcess({clip}, [&] { ...body... })` makes the real application in this test
//       program as the program does (the product's controller, the files as its command line, xcb on
//       this server), runs its Qt loop on the main thread and the body on a thread of its own. The
//       body drives the windows as in (a) and reads the application's state with
//       `InProcessApplication::OnMain([&] { return ...; })` (at most 10 s). One application a process:
//       run such a test alone (ctest does) (InProcessApplication.h).
//
// Helpers (XSession.h, Pictures.h, SinkRecorder.h, Clips.h):
//   Waiting   X().WaitUntil(condition, "what should happen") polls every 50 ms for at most 10 s; on a
//             time-out it keeps a screenshot and fails with its path. X().WaitForWindow(title),
//             X().WaitForWindowOfProcess(pid, title) wait for a shown window the same way.
//   Windows   X().ClientGeometry(w) (xwininfo: the client area on the screen), X().Extents(w)
//             (_NET_FRAME_EXTENTS), X().FrameGeometry(w) (the client grown by the frame),
//             X().FocusedWindow(), X().Activate(w), X().Move(w, point), X().Title(w).
//   Input     XTest through xdotool: X().Key("space"), KeyDown/KeyUp, X().Click(point),
//             X().MoveMouse(point), ButtonDown/ButtonUp: keys go to the window with the focus.
//   Player    PlayButton(window) is where the transport row's play button is; PlayUntilThePictureMoves
//             clicks it and waits for the picture to move on; PictureOnScreen and FrameShown (below)
//             say where the picture is and which frame it shows.
//   Pictures  X().GrabScreen() (GetImage on the root), X().GrabWindow(w) (GetImage on the window: its own pixels, what
//             covers it left out), X().GrabRegion(rect), each as a QImage; FfmpegFrame(clip, seconds,
//             size) is ffmpeg's frame of that time; Rmse(a, b) compares (0 equal .. 1), BestMatch
//             picks the nearest of candidate frames, NotBlank / LumaSpread / Mean check content.
//             ShownFrame(window, clip, frames) below names the frame a player window shows.
//   Sound     SinkRecorder recorder(Pulse()) records the default sink's monitor with parec until
//             recorder.Stop(), which measures level, peak and frequency.
//   Clips     Clip(ClipSpec{...}) makes (once a run, in the build folder's e2e-clips) a clip whose
//             every frame differs over the whole picture from its neighbours: by default 10 s,
//             1280x720, 25 fps, a key frame each second, a 440 Hz tone; optionally a subtitle.
//   Screens   X().KeepScreenshot("name") saves the screen (or a given picture) as a PNG in
//             <build>/tests/e2e/screenshots/<Suite>.<Test>/, with the X server's, the window manager's
//             and the program's logs. The folder stays when the test fails (or with
//             TAVREL_E2E_KEEP=1 in the environment) and goes when it passes.
//
// Keep each test to a few seconds of clips and waits: the whole suite runs on a 2-core CI machine.

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/Clips.h"
#include "e2e/InProcessApplication.h"
#include "e2e/Pictures.h"
#include "e2e/ProgramRun.h"
#include "e2e/SinkRecorder.h"
#include "e2e/XSession.h"

namespace tavrel::e2e {

struct ShownAlert;

class E2eTest : public testing::Test {
 public:
  // The band under the picture in a window: the transport row's height.
  static constexpr int kRowHeight = 56;

 protected:
  void SetUp() override;
  void TearDown() override;

  XSession& X() { return *session_; }
  PulseServer& Pulse() { return *pulse_; }

  // Starts the real program with these arguments (kind a).
  std::unique_ptr<ProgramRun> StartProgram(const std::vector<std::string>& arguments);
  // Runs the application in this process with the files, and the body beside it (kind b).
  bool RunInProcess(const std::vector<std::string>& files, const std::function<void()>& body);

  // The title of the player window of a file: "<file name> - Tavrel".
  static std::string PlayerTitle(const std::string& file);
  // The process's shown player window of the file, waiting at most 10 s; 0 (and a failure) for none.
  WindowId WaitForPlayer(pid_t pid, const std::string& file);

  // Clicks the window-size button at the right end of the menu strip and waits for its menu to
  // drop below it; false (with a failure) when it did not.
  bool OpenSizeMenu(WindowId window, const std::string& name);

  // In process: the alert that comes up (at most the shared wait limit), once its window is drawn,
  // its screen kept as `name`; an empty title when none came.
  ShownAlert WaitForAlert(const std::string& name);
  // The shown window titled `title` once its pixels are drawn, looked for afresh in every round: Qt
  // may replace a just-shown window's platform window, and the first one found then never draws.
  // Nothing (with a failure naming `name` and the windows of that title) when none is drawn in time.
  std::optional<WindowId> DrawnWindow(const std::string& title, const std::string& name,
                                      std::chrono::milliseconds timeout = XSession::kWait);

  // The play button at the left end of the transport row, along the player window's bottom.
  QPoint PlayButton(WindowId window);
  // Clicks the window's play button and waits until the region of the screen differs from what it
  // showed before the click (the picture moving on); false (with a failure naming `name`) when not.
  bool PlayUntilThePictureMoves(WindowId window, const QRect& region, const std::string& name);

  // The picture a player window shows now, from a fresh screen grab: the client area less the menu
  // strip, fitted as FittedPicture does (the window's own full-screen state read from its size).
  QRect PictureOnScreen(WindowId window, QSize video, const QImage& screen);
  // Which of the clip's frames first..last (by number, at the clip's rate) the window shows, by the
  // nearest of ffmpeg's frames; the grab is kept as a screenshot named `name` (none when empty).
  struct ShownFrame {
    int frame = -1;
    double rmse = 1.0;
    // Where the picture was looked for on the screen.
    QRect picture;
  };
  ShownFrame FrameShown(WindowId window, const std::string& clip, const ClipSpec& spec, int first, int last,
                        const std::string& name);
  // FrameShown once the window shows one of those frames, waiting at most 10 s: a window may be on
  // the screen before its first picture is drawn. The last look (with a failure) when none showed.
  ShownFrame FrameShownOnceDrawn(WindowId window, const std::string& clip, const ClipSpec& spec, int first, int last,
                                 const std::string& name);
  // Waits until the window shows the clip's frame `frame` (told from the three on either side), keeps
  // a screenshot named `name` and fails naming the frame shown when it never came.
  bool ExpectExactFrame(WindowId window, const std::string& clip, const ClipSpec& spec, int frame,
                        const std::string& name);

 private:
  std::string folder_;
  std::unique_ptr<XSession> session_;
  std::unique_ptr<PulseServer> pulse_;
};

}  // namespace tavrel::e2e
