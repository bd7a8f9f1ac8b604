// The welcome window of the real program as a returning user meets it: a first run opens three
// clips from its command line; a second run without arguments shows the welcome window with the
// three as its recent files, each with its thumbnail, and Return opens the newest, or with a
// Control-clicked one beside it both. A run with a file shows no welcome window until its player
// closes; then it lists the recent files with theirs.

#include "e2e/E2eTest.h"

#include <unistd.h>

#include <QColor>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/WaitLimit.h"

namespace tavrel::e2e {
namespace {

// A 64 × 48 clip of 80 frames, 70 black, then one colour: the thumbnail is the colour, taken at the
// 75th frame read. Made once a run in the e2e clip folder.
std::string LeaderClip(const std::string& name, int red, int green, int blue) {
  const std::string folder = TAVREL_E2E_CLIP_DIR;
  const std::string path = folder + "/welcome-" + name + ".mov";
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored) && std::filesystem::file_size(path, ignored) > 0) return path;
  std::filesystem::create_directories(folder, ignored);
  const std::string temporary = path + ".part-" + std::to_string(getpid()) + ".mov";
  const auto channel = [](int value) { return "'if(lt(N,70),0," + std::to_string(value) + ")'"; };
  const CommandResult made =
      RunCommand({"ffmpeg",
                  "-nostdin",
                  "-v",
                  "error",
                  "-y",
                  "-f",
                  "lavfi",
                  "-i",
                  "nullsrc=s=64x48:r=25:d=3.2",
                  "-vf",
                  "geq=r=" + channel(red) + ":g=" + channel(green) + ":b=" + channel(blue) + ",format=yuv420p",
                  "-c:v",
                  "libx264",
                  "-preset",
                  "ultrafast",
                  "-qp",
                  "0",
                  "-f",
                  "mov",
                  temporary},
                 {}, std::chrono::seconds(60));
  if (!made.Ok()) {
    ADD_FAILURE() << "ffmpeg could not make " << path << ": " << made.err;
    std::filesystem::remove(temporary, ignored);
    return std::string();
  }
  std::filesystem::rename(temporary, path, ignored);
  return path;
}

// The pixels of the picture within 40 of the colour in each channel.
int PixelsNear(const QImage& picture, QColor colour) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) <= 40 && std::abs(pixel.green() - colour.green()) <= 40 &&
          std::abs(pixel.blue() - colour.blue()) <= 40)
        ++count;
    }
  }
  return count;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The centre of the pixels of the picture within 40 of the colour; a null point for none.
QPoint CentreOfColour(const QImage& picture, QColor colour) {
  qint64 xs = 0, ys = 0, count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) <= 40 && std::abs(pixel.green() - colour.green()) <= 40 &&
          std::abs(pixel.blue() - colour.blue()) <= 40) {
        xs += x;
        ys += y;
        ++count;
      }
    }
  }
  return count ? QPoint(int(xs / count), int(ys / count)) : QPoint();
}

class WelcomeWindowTest : public E2eTest {
 protected:
  // The second run ends before the X server does, as it would at the end of the test's body.
  void TearDown() override {
    second_ = ChildProcess();
    E2eTest::TearDown();
  }
  // A window of the program, allowing for a start on a busy machine.
  WindowId WaitForWindowOf(pid_t pid, const std::string& title) {
    return X().WaitForWindowOfProcess(pid, title, tavrel::test::kWaitLimit).value_or(0);
  }

  // A first run opens the three clips (red, green, blue); a second one in the same home, without
  // arguments, shows the welcome window with them as its recent files and their thumbnails, kept in
  // screen_. The welcome window; 0 (with a failure) when any step failed.
  WindowId ReturnWithThreeRecents() {
    clips_ = {LeaderClip("red", 255, 0, 0), LeaderClip("green", 0, 255, 0), LeaderClip("blue", 0, 0, 255)};
    for (const auto& clip : clips_)
      if (clip.empty()) return 0;

    auto first = StartProgram(clips_);
    for (const auto& clip : clips_)
      if (!WaitForWindowOf(first->Pid(), PlayerTitle(clip))) {
        ADD_FAILURE() << "no player of " << clip;
        return 0;
      }
    // The settings file is written at every change: the recent list is there once the last opened.
    const std::string settings = first->Home() + "/.config/Quillmarsh/Tavrel/com.quillmarsh.tavrel.xml";
    if (!X().WaitUntil([&] { return FileText(settings).find(clips_.back()) != std::string::npos; },
                       "the recent list in the settings file"))
      return 0;
    first->Stop();

    // The same home again, without arguments.
    ChildProcess::Options options;
    options.environment = first->ProgramEnvironment();
    options.logFile = X().ScreenshotFolder() + "/second-program.log";
    second_ = ChildProcess({TAVREL_PROGRAM}, options);
    if (!second_.Started()) {
      ADD_FAILURE() << "the second run did not start";
      return 0;
    }
    const WindowId welcome = WaitForWindowOf(second_.Pid(), "Tavrel");
    if (!welcome) {
      ADD_FAILURE() << "no welcome window";
      return 0;
    }
    for (WindowId window : X().WindowsOfProcess(second_.Pid()))
      EXPECT_EQ(X().Title(window).find(" - Tavrel"), std::string::npos) << "a player window: " << X().Title(window);

    // Its first paint (the light window background where an unpainted window is black), which a
    // program starting on a busy machine may make late: the thumbnails' time counts from there.
    if (!X().WaitUntil(
            [&] {
              const QRect client = X().ClientGeometry(welcome);
              const MeanColour mean = Mean(X().GrabRegion(client));
              return !client.isEmpty() && std::min({mean.red, mean.green, mean.blue}) > 160;
            },
            "the welcome window's first paint", tavrel::test::kWaitLimit))
      return 0;

    // Within 10 s the three thumbnails, each some 50 × 40 pixels of its clip's colour.
    const bool shown = X().WaitUntil(
        [&] {
          screen_ = X().GrabScreen();
          return PixelsNear(screen_, Qt::red) >= 400 && PixelsNear(screen_, Qt::green) >= 400 &&
                 PixelsNear(screen_, Qt::blue) >= 400;
        },
        "the three thumbnails in red, green and blue");
    X().KeepScreenshot("welcome", screen_);
    if (!shown) {
      ADD_FAILURE() << "red " << PixelsNear(screen_, Qt::red) << ", green " << PixelsNear(screen_, Qt::green)
                    << ", blue " << PixelsNear(screen_, Qt::blue);
      return 0;
    }
    return welcome;
  }

  // Waits for the welcome window to go.
  bool WelcomeUnmaps(WindowId welcome) {
    return X().WaitUntil(
        [&] {
          const auto windows = X().FindWindows("Tavrel");
          return std::find(windows.begin(), windows.end(), welcome) == windows.end();
        },
        "the welcome window unmapping");
  }

  std::vector<std::string> clips_;
  ChildProcess second_;
  QImage screen_;
};

TEST_F(WelcomeWindowTest, ASecondRunListsTheRecentClipsWithTheirThumbnailsAndReturnOpensTheNewest) {
  const WindowId welcome = ReturnWithThreeRecents();
  ASSERT_NE(welcome, 0u);

  // The newest, the last opened, is selected; Return presses the default button, "Open".
  ASSERT_TRUE(X().Activate(welcome));
  X().Key("Return");
  EXPECT_NE(WaitForWindowOf(second_.Pid(), PlayerTitle(clips_.back())), 0u);
  EXPECT_TRUE(WelcomeUnmaps(welcome));
  X().KeepScreenshot("opened");
}

// Control-click adds the oldest recent file to the selected newest: "Open" opens both, and only them.
TEST_F(WelcomeWindowTest, AControlClickedRecentFileOpensBesideTheSelectedOne) {
  const WindowId welcome = ReturnWithThreeRecents();
  ASSERT_NE(welcome, 0u);
  const QPoint red = CentreOfColour(screen_, Qt::red);
  ASSERT_FALSE(red.isNull());
  ASSERT_TRUE(X().Activate(welcome));
  X().KeyDown("Control_L");
  X().Click(red);
  X().KeyUp("Control_L");
  X().KeepScreenshot("two-selected");
  X().Key("Return");
  EXPECT_NE(WaitForWindowOf(second_.Pid(), PlayerTitle(clips_.back())), 0u);
  EXPECT_NE(WaitForWindowOf(second_.Pid(), PlayerTitle(clips_.front())), 0u);
  EXPECT_TRUE(WelcomeUnmaps(welcome));
  EXPECT_TRUE(X().FindWindows(PlayerTitle(clips_[1])).empty()) << "the unselected clip opened too";
  X().KeepScreenshot("opened");
}

TEST_F(WelcomeWindowTest, AfterALaunchWithAFileClosingItsPlayerShowsTheRecentFilesWithTheirThumbnails) {
  const std::vector<std::string> clips = {LeaderClip("red", 255, 0, 0), LeaderClip("green", 0, 255, 0),
                                          LeaderClip("blue", 0, 0, 255)};
  for (const auto& clip : clips) ASSERT_FALSE(clip.empty());

  // The first two make the recent list; the third is the second run's file.
  auto first = StartProgram({clips[0], clips[1]});
  for (size_t n = 0; n < 2; ++n) ASSERT_NE(WaitForWindowOf(first->Pid(), PlayerTitle(clips[n])), 0u) << clips[n];
  const std::string settings = first->Home() + "/.config/Quillmarsh/Tavrel/com.quillmarsh.tavrel.xml";
  ASSERT_TRUE(X().WaitUntil([&] { return FileText(settings).find(clips[1]) != std::string::npos; },
                            "the recent list in the settings file"));
  first->Stop();

  ChildProcess::Options options;
  options.environment = first->ProgramEnvironment();
  options.logFile = X().ScreenshotFolder() + "/second-program.log";
  ChildProcess second({TAVREL_PROGRAM, clips[2]}, options);
  ASSERT_TRUE(second.Started());
  const WindowId player = WaitForWindowOf(second.Pid(), PlayerTitle(clips[2]));
  ASSERT_NE(player, 0u);
  EXPECT_TRUE(X().FindWindows("Tavrel").empty()) << "a welcome window beside the player";

  ASSERT_TRUE(X().Activate(player));
  X().Key("ctrl+w");
  const WindowId welcome = WaitForWindowOf(second.Pid(), "Tavrel");
  ASSERT_NE(welcome, 0u);
  QImage screen;
  const bool shown = X().WaitUntil(
      [&] {
        screen = X().GrabScreen();
        return PixelsNear(screen, Qt::red) >= 400 && PixelsNear(screen, Qt::green) >= 400 &&
               PixelsNear(screen, Qt::blue) >= 400;
      },
      "the three thumbnails in red, green and blue", tavrel::test::kWaitLimit);
  X().KeepScreenshot("welcome-after-close", screen);
  ASSERT_TRUE(shown) << "red " << PixelsNear(screen, Qt::red) << ", green " << PixelsNear(screen, Qt::green)
                     << ", blue " << PixelsNear(screen, Qt::blue);

  // The launch's file is the newest: Return opens it again.
  ASSERT_TRUE(X().Activate(welcome));
  X().Key("Return");
  EXPECT_NE(WaitForWindowOf(second.Pid(), PlayerTitle(clips[2])), 0u);
}

}  // namespace
}  // namespace tavrel::e2e
