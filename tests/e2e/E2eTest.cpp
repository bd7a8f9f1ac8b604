/*
 * Gives each test its own X session, sound server and screenshot folder, and names the clip frame
 * a player window shows by comparing screen grabs with frames decoded by ffmpeg. SetUp must
 * succeed before the other helpers run, because X() and Pulse() dereference what it creates. A
 * frame check grabs the screen, finds the picture in the window, fetches candidate frames from a
 * cache shared by the whole test program and takes the nearest. The waiting helpers repeat such
 * looks through WaitUntil, so a picture that is late or still moving gets further chances.
 */
#include "e2e/E2eTest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

#include "e2e/InProcessWidgets.h"
#include "support/WaitLimit.h"

namespace tavrel::e2e {
namespace {

// ffmpeg's frames by clip, number and size: each decoded once a test program. A range is decoded in
// runs of at most 50 frames, so that one run of ffmpeg stays well inside its time limit on a busy
// machine, and a run that failed leaves its frames unknown (null) for the next look to decode again.
std::vector<QImage> CachedFrames(const std::string& clip, const ClipSpec& spec, int first, int last, QSize size) {
  constexpr int kRun = 50;
  static std::mutex mutex;
  static std::map<std::tuple<std::string, int, int, int>, QImage> frames;
  // Held during decoding too, so a second thread asking for the same frames waits and then finds
  // them cached.
  std::lock_guard lock(mutex);
  // The frame rate is not part of the key, so one clip path must always come with the same fps.
  const auto key = [&](int n) { return std::make_tuple(clip, n, size.width(), size.height()); };
  // With nothing cached, frames 0 to 119 are decoded as 0-49, 50-99 and 100-119. A run starts at
  // the first uncached frame and may overlap cached ones, which emplace leaves as they are.
  for (int n = first; n <= last;) {
    if (frames.count(key(n))) {
      ++n;
      continue;
    }
    const int count = std::min(kRun, last - n + 1);
    // Just before the frame's time, so that a time rounded in the container still names it.
    const auto decoded = FfmpegFrames(clip, std::max(0.0, FrameTime(n, spec.fps) - 0.001), count, size);
    for (size_t k = 0; k < decoded.size(); ++k) frames.emplace(key(n + int(k)), decoded[k]);
    // Advances by the number asked for, not the number decoded, so a failed run cannot loop
    // forever.
    n += count;
  }
  std::vector<QImage> result;
  for (int n = first; n <= last; ++n) {
    const auto found = frames.find(key(n));
    // A null image holds the place of an unknown frame, so that an index in the result plus
    // `first` is still the frame number.
    result.push_back(found == frames.end() ? QImage() : found->second);
  }
  return result;
}

}  // namespace

void E2eTest::SetUp() {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  folder_ = std::string(TAVREL_E2E_SCREENSHOT_DIR) + "/" + test->test_suite_name() + "." + test->name();
  std::error_code ignored;
  // Clears what an earlier run of the same test left; a folder that does not exist is no error.
  std::filesystem::remove_all(folder_, ignored);
  session_ = std::make_unique<XSession>(folder_);
  ASSERT_TRUE(session_->Ready()) << session_->Error();
  pulse_ = std::make_unique<PulseServer>();
  ASSERT_TRUE(pulse_->Ready()) << "no PulseAudio server: set PULSE_SERVER or install pulseaudio";
}

void E2eTest::TearDown() {
  // The session ends before its folder is removed, since the X server and window manager keep
  // their logs there. Both resets also work on null pointers, as when SetUp stopped early.
  session_.reset();
  pulse_.reset();
  const char* keep = std::getenv("TAVREL_E2E_KEEP");
  const bool kept = HasFailure() || (keep && std::string(keep) == "1");
  std::error_code ignored;
  if (!kept)
    std::filesystem::remove_all(folder_, ignored);
  else
    std::cout << "[ e2e      ] screenshots and logs kept in " << folder_ << std::endl;
}

std::unique_ptr<ProgramRun> E2eTest::StartProgram(const std::vector<std::string>& arguments) {
  // The run is returned even when the program did not start, so a caller gets a non-null pointer
  // and can check Pid().
  auto run = std::make_unique<ProgramRun>(X(), Pulse(), arguments);
  EXPECT_GT(run->Pid(), 0) << "the program " << TAVREL_PROGRAM << " did not start";
  return run;
}

bool E2eTest::RunInProcess(const std::vector<std::string>& files, const std::function<void()>& body) {
  return InProcessApplication::Run(X(), Pulse(), files, body);
}

std::string E2eTest::PlayerTitle(const std::string& file) {
  return std::filesystem::path(file).filename().string() + " - Tavrel";
}

WindowId E2eTest::WaitForPlayer(pid_t pid, const std::string& file) {
  return X().WaitForWindowOfProcess(pid, PlayerTitle(file)).value_or(0);
}

bool E2eTest::OpenSizeMenu(WindowId window, const std::string& name) {
  const QRect client = X().ClientGeometry(window);
  const QPoint button(client.right() - 30, client.top() + 10);
  X().Click(button);
  // A light panel where the picture was.
  const QRect below(button.x() - 20, client.top() + 30, 40, 40);
  return X().WaitUntil(
      [&] {
        const MeanColour mean = Mean(X().GrabRegion(below));
        // The darkest channel must be bright, so a strongly coloured picture does not pass for the
        // light panel.
        return std::min({mean.red, mean.green, mean.blue}) > 200;
      },
      name + ": the size menu open");
}

QPoint E2eTest::PlayButton(WindowId window) {
  const QRect client = X().ClientGeometry(window);
  // 36 pixels up from the bottom lies inside the 56-pixel transport row.
  return QPoint(client.left() + 20, client.bottom() - 36);
}

bool E2eTest::PlayUntilThePictureMoves(WindowId window, const QRect& region, const std::string& name) {
  // Grabbed before the click, as a later grab could already show the moved picture and leave
  // nothing to compare against.
  const QImage before = X().GrabRegion(region);
  X().Click(PlayButton(window));
  return X().WaitUntil([&] { return Rmse(X().GrabRegion(region), before) > 0.02; }, name + ": the picture moving on");
}

QRect E2eTest::PictureOnScreen(WindowId window, QSize video, const QImage& screen) {
  const QRect client = X().ClientGeometry(window);
  if (client.isEmpty()) return {};
  // A client area as large as the screen counts as full screen, where neither menu strip nor
  // transport row takes space from the picture.
  const bool fullScreen = client.size() == QSize(XSession::kWidth, XSession::kHeight);
  // Clipped to the grab, so that parts of the window off the screen are not measured for the menu
  // strip.
  const QRect visible = client.intersected(screen.rect());
  const int menu = fullScreen ? 0 : MenuStripHeight(screen.copy(visible));
  return FittedPicture(client.adjusted(0, menu, 0, 0), video, fullScreen ? 0 : kRowHeight);
}

E2eTest::ShownFrame E2eTest::FrameShown(WindowId window, const std::string& clip, const ClipSpec& spec, int first,
                                        int last, const std::string& name) {
  const QImage screen = X().GrabScreen();
  if (!name.empty()) X().KeepScreenshot(name, screen);
  const QRect picture = PictureOnScreen(window, QSize(spec.width, spec.height), screen);
  if (picture.isEmpty()) return {};
  // In full screen the transport row may lie over the picture's foot: those rows are left out.
  const bool fullScreen = X().ClientGeometry(window).size() == QSize(XSession::kWidth, XSession::kHeight);
  const int foot = fullScreen ? std::min(picture.height() / 4, kRowHeight) : 0;
  const QImage shown = screen.copy(picture.adjusted(0, 0, 0, -foot));
  // Compared at a reduced size: the scaler's differences count little, a frame's every pixel does.
  const int width = std::min(640, picture.width());
  const QSize size(width, width * picture.height() / std::max(1, picture.width()));
  // The same rows are cut from the candidates, scaled to their size: a 1920 x 1080 picture is
  // compared at 640 x 360, so a foot of 56 rows becomes 56 * 360 / 1080 = 18. The cut is made on
  // copies, so the cache keeps whole frames.
  const int cut = foot * size.height() / std::max(1, picture.height());
  std::vector<QImage> candidates = CachedFrames(clip, spec, first, last, size);
  for (QImage& candidate : candidates) candidate = candidate.copy(0, 0, size.width(), size.height() - cut);
  const Match match = BestMatch(shown, candidates);
  return {match.index < 0 ? -1 : first + match.index, match.rmse, picture};
}

E2eTest::ShownFrame E2eTest::FrameShownOnceDrawn(WindowId window, const std::string& clip, const ClipSpec& spec,
                                                 int first, int last, const std::string& name) {
  ShownFrame shown;
  X().WaitUntil(
      [&] {
        // The empty name keeps the polling from saving a screenshot each round. The one kept
        // afterwards is a new grab, so during playback it may show a later frame than the one
        // returned.
        shown = FrameShown(window, clip, spec, first, last, "");
        return shown.rmse < 0.05;
      },
      name + ": one of frames " + std::to_string(first) + " to " + std::to_string(last) + " shown");
  if (!name.empty()) X().KeepScreenshot(name);
  return shown;
}

bool E2eTest::ExpectExactFrame(WindowId window, const std::string& clip, const ClipSpec& spec, int frame,
                               const std::string& name) {
  ShownFrame shown;
  const bool exact = X().WaitUntil(
      [&] {
        // The neighbours make the check meaningful: with one candidate the nearest would always be
        // the wanted frame. For frame 1 the range is 0 to 4, cut off at the clip's start.
        shown = FrameShown(window, clip, spec, std::max(0, frame - 3), frame + 3, "");
        return shown.frame == frame && shown.rmse < 0.05;
      },
      name + ": frame " + std::to_string(frame));
  X().KeepScreenshot(name);
  EXPECT_TRUE(exact) << name << ": frame " << shown.frame << " (rmse " << shown.rmse << ")";
  return exact;
}

ShownAlert E2eTest::WaitForAlert(const std::string& name) {
  ShownAlert alert;
  X().WaitUntil(
      [&] {
        alert = AlertOnScreen();
        return !alert.title.empty();
      },
      name + ": an alert", tavrel::test::kWaitLimit);
  // The alert's text can be read before its window has pixels, so the screenshot waits for the
  // drawing. If that fails, the alert is still returned.
  if (!alert.title.empty()) DrawnWindow(alert.title, name);
  X().KeepScreenshot(name);
  return alert;
}

std::optional<WindowId> E2eTest::DrawnWindow(const std::string& title, const std::string& name,
                                             std::chrono::milliseconds timeout) {
  std::optional<WindowId> drawn;
  // Declared outside the condition so that the failure message can list the windows of the last
  // round.
  std::vector<WindowId> seen;
  const bool found = X().WaitUntil(
      [&] {
        seen = X().FindWindows(title);
        // Goes through every window of that title, last found first, so a blank one does not hide
        // a drawn one.
        for (auto window = seen.rbegin(); window != seen.rend(); ++window)
          if (NotBlank(X().GrabWindow(*window))) {
            drawn = *window;
            return true;
          }
        return false;
      },
      name + ": the window \"" + title + "\" drawn", timeout);
  if (!found) {
    std::string windows;
    for (WindowId window : seen) {
      const QRect frame = X().ClientGeometry(window);
      windows += " " + std::to_string(window) + " at " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) +
                 " " + std::to_string(frame.width()) + "x" + std::to_string(frame.height());
    }
    ADD_FAILURE() << name << ": shown windows titled \"" << title << "\":" << (windows.empty() ? " none" : windows);
  }
  return drawn;
}

}  // namespace tavrel::e2e
