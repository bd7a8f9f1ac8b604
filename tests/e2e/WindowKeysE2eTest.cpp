// The usual keys in the program's small windows: About closes with Escape, Ctrl+W and its Close
// button; Preferences with Escape and Ctrl+W; Export Progress with Ctrl+W, and Ctrl+Q quits while it
// has the focus. The progress row names the file written and shows its buttons whole.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/E2eTest.h"
#include "e2e/InProcessWidgets.h"
#include "support/WaitLimit.h"

namespace tavrel::e2e {
namespace {

namespace fs = std::filesystem;

class WindowKeysE2eTest : public E2eTest {
 protected:
  // Clicks the strip's menu `title`, waits for it to drop and chooses its entry `downs` down.
  bool Choose(const std::string& title, int downs, const std::string& name) {
    const QPoint point = MenuTitleOnScreen(title);
    if (point.isNull()) {
      ADD_FAILURE() << "no menu " << title;
      return false;
    }
    const QRect below(point.x() - 10, point.y() + 12, 200, 120);
    const QImage closed = X().GrabRegion(below);
    X().Click(point);
    if (!X().WaitUntil([&] { return Rmse(X().GrabRegion(below), closed) > 0.03; }, name + ": the menu dropping"))
      return false;
    for (int n = 0; n < downs; ++n) X().Key("Down");
    X().Key("Return");
    return true;
  }
  // The window of this title once shown and drawn, with the focus; 0 (with a failure) when not.
  WindowId Shown(const std::string& title, const std::string& name) {
    const auto window = DrawnWindow(title, name, tavrel::test::kWaitLimit);
    if (!window) return 0;
    if (!X().Activate(*window)) return 0;
    X().KeepScreenshot(name);
    return *window;
  }
  bool Gone(const std::string& title, const std::string& name) {
    return X().WaitUntil([&] { return X().FindWindows(title).empty(); }, name + ": the window closed");
  }
};

TEST_F(WindowKeysE2eTest, AboutPreferencesAndExportProgressAnswerTheUsualKeys) {
  const std::string clip = Clip(SmallClip(2.0));
  ASSERT_FALSE(clip.empty());
  const std::string folder = fs::temp_directory_path() / ("tavrel-window-keys-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string written = folder + "/written.mov";
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId player = WaitForPlayer(getpid(), clip);
    ASSERT_NE(player, 0u);

    // About: Help's fifth entry; Escape, Ctrl+W, then its Close button.
    for (const char* how : {"Escape", "ctrl+w", "button"}) {
      ASSERT_TRUE(X().Activate(player));
      ASSERT_TRUE(Choose("Help", 5, std::string("about-") + how));
      ASSERT_NE(Shown("About Tavrel", std::string("about-") + how), 0u);
      if (std::string(how) == "button") {
        const QRect button = ButtonOnScreen("About Tavrel", "Close");
        ASSERT_FALSE(button.isEmpty()) << "no Close button";
        X().Click(button.center());
      } else {
        X().Key(how);
      }
      ASSERT_TRUE(Gone("About Tavrel", std::string("about by ") + how));
    }

    // Preferences: Ctrl+P; Escape, then Ctrl+W.
    for (const char* how : {"Escape", "ctrl+w"}) {
      ASSERT_TRUE(X().Activate(player));
      X().Key("ctrl+p");
      ASSERT_NE(Shown("Preferences", std::string("preferences-") + how), 0u);
      X().Key(how);
      ASSERT_TRUE(Gone("Preferences", std::string("preferences by ") + how));
    }

    // A movie exported through File > Export Movie..., the details dialog and a typed path.
    ASSERT_TRUE(X().Activate(player));
    ASSERT_TRUE(Choose("File", 6, "export"));
    const WindowId details = Shown("Export Movie", "export-details");
    ASSERT_NE(details, 0u);
    X().Key("Return");
    ASSERT_TRUE(X().WaitUntil([] { return SavePanelHasFocus(); }, "the movie's save panel with the focus"));
    X().Key("ctrl+a");
    X().Run({"xdotool", "type", "--delay", "20", written});
    X().Key("Return");
    ASSERT_TRUE(X().WaitUntil([&] { return fs::exists(written) && fs::file_size(written) > 0; }, "the movie written",
                              tavrel::test::kWaitLimit));
    if (X().FindWindows("Export Progress").empty()) {
      ASSERT_TRUE(X().Activate(player));
      X().Key("ctrl+alt+p");
    }
    WindowId progress = Shown("Export Progress", "export-progress");
    ASSERT_NE(progress, 0u);
    // The row names the file written, and its buttons show their titles whole.
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          const auto labels = LabelsOf("Export Progress");
          return std::find(labels.begin(), labels.end(), "written.mov") != labels.end();
        },
        "the row naming written.mov"));
    const auto labels = LabelsOf("Export Progress");
    EXPECT_EQ(std::find(labels.begin(), labels.end(), fs::path(clip).filename().string()), labels.end())
        << "the row names the source";
    for (const char* title : {"Cancel", "Reveal"}) {
      int needed = 0;
      const QRect button = ButtonOnScreen("Export Progress", title, &needed);
      ASSERT_FALSE(button.isEmpty()) << title;
      EXPECT_GE(button.width(), needed) << title << " is clipped";
    }
    X().KeepScreenshot("export-progress-row", X().GrabWindow(progress));

    // Ctrl+W closes it; shown again from the player, Ctrl+Q quits while it has the focus.
    X().Key("ctrl+w");
    ASSERT_TRUE(Gone("Export Progress", "progress by ctrl+w"));
    ASSERT_TRUE(X().Activate(player));
    X().Key("ctrl+alt+p");
    progress = Shown("Export Progress", "export-progress-again");
    ASSERT_NE(progress, 0u);
    ASSERT_EQ(X().FocusedWindow(), progress);
    X().Key("ctrl+q");
    EXPECT_TRUE(X().WaitUntil([&] { return X().WindowsOfProcess(getpid()).empty(); }, "the program quitting",
                              tavrel::test::kWaitLimit));
  }));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace tavrel::e2e
