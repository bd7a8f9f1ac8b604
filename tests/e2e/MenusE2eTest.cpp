// The program's menus and shortcuts in the real program: the inspector and the meters by their
// shortcuts (the meters leave the focus in the player), a frame exported through the menu after 25
// steps, a movie exported through the menu and the details dialog, the About window, and the quit
// shortcut ending the program.

#include "e2e/E2eTest.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel::e2e {
namespace {

class MenusE2eTest : public E2eTest {
 protected:
  // Where the strip's first menu ("File") sits.
  QPoint FileMenuTitle() {
    const QRect client = X().ClientGeometry(player_);
    const int strip = MenuStripHeight(X().GrabRegion(client));
    return QPoint(client.left() + 18, client.top() + std::max(strip, 16) / 2);
  }
  // Clicks "File" and waits for its menu to drop below the strip.
  bool OpenFileMenu(const std::string& name) {
    const QRect client = X().ClientGeometry(player_);
    const QRect below(client.left(), client.top() + 24, 220, 160);
    const QImage before = X().GrabRegion(below);
    X().Click(FileMenuTitle());
    return X().WaitUntil([&] { return Rmse(X().GrabRegion(below), before) > 0.03; }, name + ": the File menu dropping");
  }
  // The entry `downs` entries down the open menu (separators are passed over).
  void Choose(int downs, const std::string& name) {
    for (int n = 0; n < downs; ++n) X().Key("Down");
    X().KeepScreenshot(name);
    X().Key("Return");
  }
  // Waits until the X server gives the keyboard focus to a window of the program titled `title`,
  // then types the path over the name the panel proposes and saves. Keys sent before then would
  // reach the window the panel came from.
  void TypePathOnceFocused(const std::string& title, const std::string& path) {
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          const WindowId focused = X().FocusedWindow();
          if (focused == 0 || X().Title(focused) != title) return false;
          for (WindowId window : X().WindowsOfProcess(run_->Pid()))
            if (window == focused) return true;
          return false;
        },
        "the save panel \"" + title + "\" with the keyboard focus", std::chrono::seconds(20)));
    X().Key("ctrl+a");
    X().Run({"xdotool", "type", "--delay", "20", path});
    X().KeepScreenshot("typed-" + std::filesystem::path(path).stem().string());
    X().Key("Return");
  }
  // A new window of the program with this title, once shown.
  std::optional<WindowId> WaitForWindow(const std::string& title) {
    return X().WaitForWindowOfProcess(run_->Pid(), title, std::chrono::seconds(20));
  }
  std::string Probe(const std::string& file, const std::vector<std::string>& entries, const std::string& streams) {
    std::vector<std::string> command = {"ffprobe", "-v", "error"};
    if (!streams.empty()) command.insert(command.end(), {"-select_streams", streams});
    std::string show;
    for (const auto& entry : entries) show += (show.empty() ? "" : ",") + entry;
    command.insert(command.end(), {"-show_entries", show, "-of", "default=noprint_wrappers=1:nokey=1", file});
    return X().Run(command, std::chrono::seconds(20)).out;
  }

  ClipSpec spec_ = SmallClip(4.0);
  std::string clip_;
  std::unique_ptr<ProgramRun> run_;
  WindowId player_ = 0;
};

TEST_F(MenusE2eTest, ShortcutsAndMenuEntriesReachTheWindowsExportsAboutAndQuit) {
  clip_ = Clip(spec_);
  ASSERT_FALSE(clip_.empty());
  run_ = StartProgram({clip_});
  player_ = WaitForPlayer(run_->Pid(), clip_);
  ASSERT_NE(player_, 0u);
  ASSERT_TRUE(X().Activate(player_));
  X().KeepScreenshot("player");
  EXPECT_TRUE(NotBlank(X().GrabWindow(player_)));

  // The inspector at the top right of the screen, by its shortcut.
  X().Key("ctrl+alt+n");
  // Titled with the movie's name.
  const auto inspector = WaitForWindow(std::filesystem::path(clip_).filename().string());
  ASSERT_TRUE(inspector.has_value()) << "no inspector";
  ASSERT_TRUE(X().WaitUntil(
      [&] {
        const QRect frame = X().FrameGeometry(*inspector);
        return frame.right() >= XSession::kWidth - 2 && frame.top() <= 2 && frame.width() > 100;
      },
      "the inspector at the top right"));
  const QImage inspectorShot = X().GrabWindow(*inspector);
  X().KeepScreenshot("inspector", inspectorShot);
  EXPECT_TRUE(NotBlank(inspectorShot));

  // The meters by their shortcut in the player: the focus stays there.
  ASSERT_TRUE(X().Activate(player_));
  X().Key("ctrl+alt+m");
  const auto meters = WaitForWindow("Audio Meters");
  ASSERT_TRUE(meters.has_value()) << "no meters";
  ASSERT_TRUE(X().WaitUntil([&] { return X().FocusedWindow() == player_; }, "the focus in the player"));
  const QImage metersShot = X().GrabWindow(*meters);
  X().KeepScreenshot("meters", metersShot);
  EXPECT_TRUE(NotBlank(metersShot, 2.0));

  // 25 steps, each waited for until the picture has moved on.
  const QRect picture = PictureOnScreen(player_, QSize(spec_.width, spec_.height), X().GrabScreen());
  ASSERT_FALSE(picture.isEmpty());
  for (int step = 1; step <= 25; ++step) {
    const QImage before = X().GrabRegion(picture);
    X().Key("Right");
    ASSERT_TRUE(
        X().WaitUntil([&] { return Rmse(X().GrabRegion(picture), before) > 0.01; }, "step " + std::to_string(step)));
  }
  X().KeepScreenshot("stepped");

  // File > Export Frame..., then a typed PNG path.
  const std::string folder = run_->Home() + "/exports";
  std::filesystem::create_directories(folder);
  const std::string frameFile = folder + "/frame.png";
  ASSERT_TRUE(OpenFileMenu("frame"));
  Choose(7, "file-menu-frame");
  ASSERT_NO_FATAL_FAILURE(TypePathOnceFocused("Export single frame", frameFile));
  ASSERT_TRUE(X().WaitUntil([&] { return !QImage(QString::fromStdString(frameFile)).isNull(); }, "the frame written"));
  const QImage frame(QString::fromStdString(frameFile));
  EXPECT_EQ(frame.size(), QSize(640, 360));
  const std::vector<QImage> candidates = FfmpegFrames(clip_, FrameTime(20, spec_.fps), 11, QSize(640, 360));
  ASSERT_EQ(candidates.size(), 11u);
  const Match nearest = BestMatch(frame, candidates);
  EXPECT_EQ(nearest.index + 20, 25) << "the exported frame is frame " << nearest.index + 20;
  EXPECT_LT(nearest.rmse, 0.12);

  // File > Export Movie..., "Export_Button" (the dialog's default), then a typed path.
  const std::string movieFile = folder + "/movie.mov";
  ASSERT_TRUE(X().Activate(player_));
  ASSERT_TRUE(OpenFileMenu("movie"));
  Choose(6, "file-menu-movie");
  const auto details = WaitForWindow("Export Movie");
  ASSERT_TRUE(details.has_value()) << "no export dialog";
  X().KeepScreenshot("export-details", X().GrabWindow(*details));
  X().Key("Return");
  ASSERT_NO_FATAL_FAILURE(TypePathOnceFocused("Save As", movieFile));
  ASSERT_TRUE(X().WaitUntil(
      [&] { return std::filesystem::exists(movieFile) && !Probe(movieFile, {"format=duration"}, "").empty(); },
      "the movie written"));
  const auto progress = X().FindWindows("Export Progress");
  if (!progress.empty()) X().KeepScreenshot("progress", X().GrabWindow(progress.front()));
  std::istringstream video(Probe(movieFile, {"stream=width,height"}, "v:0"));
  int width = 0, height = 0;
  video >> width >> height;
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  EXPECT_NEAR(std::stod(Probe(movieFile, {"format=duration"}, "")), 4.0, 1.0 / spec_.fps);
  EXPECT_FALSE(Probe(movieFile, {"stream=codec_type"}, "a:0").empty()) << "no audio stream";

  // Help > About Tavrel: the last menu, its last entry.
  ASSERT_TRUE(X().Activate(player_));
  ASSERT_TRUE(OpenFileMenu("about"));
  X().Key("Left");
  X().Key("Up");
  X().Key("Return");
  const auto about = WaitForWindow("About Tavrel");
  ASSERT_TRUE(about.has_value()) << "no About window";
  QImage aboutShot;
  EXPECT_TRUE(X().WaitUntil(
      [&] {
        aboutShot = X().GrabRegion(X().ClientGeometry(*about));
        return NotBlank(aboutShot);
      },
      "the About window painted"));
  X().KeepScreenshot("about", aboutShot);

  // The quit shortcut in the player ends the program at once: every export has ended.
  ASSERT_TRUE(X().Activate(player_));
  X().Key("ctrl+q");
  const std::optional<int> status = run_->Wait(std::chrono::seconds(5));
  ASSERT_TRUE(status.has_value()) << "the program still runs";
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace tavrel::e2e
