// Files that cannot be opened, in the real application (in process, to read what its alerts say):
// the alert names the file and says why, for a path from the command line, missing ones handed over
// by a second launch of the program, a file nobody may read, one that holds no media, and a recent
// item whose file is gone, which the alert then takes off the recent list.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "e2e/E2eTest.h"
#include "e2e/InProcessWidgets.h"
#include "e2e/Process.h"
#include "support/WaitLimit.h"

namespace tavrel::e2e {
namespace {

namespace fs = std::filesystem;

class OpenFailuresE2eTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    folder_ = fs::temp_directory_path() / ("tavrel-open-failures-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  // The hand-over ends before the X server does.
  void TearDown() override {
    second_ = ChildProcess();
    std::error_code ignored;
    fs::permissions(folder_ / "locked.mov", fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
    E2eTest::TearDown();
  }
  std::string At(const std::string& name) const { return (folder_ / name).string(); }

  // Presses the key in the alert, which has the focus; then the alert is gone.
  bool Answer(const std::string& key, const std::string& name) {
    X().Key(key);
    return X().WaitUntil([&] { return AlertOnScreen().title.empty(); }, name + ": the alert gone");
  }
  // Hands the path to the running application as a second launch of the program does (this
  // process's environment is the application's).
  bool HandOver(const std::string& path) {
    ChildProcess::Options options;
    options.logFile = X().ScreenshotFolder() + "/hand-over.log";
    second_ = ChildProcess({TAVREL_PROGRAM, path}, options);
    return second_.Started();
  }
  static bool Recent(const std::string& path) {
    return InProcessApplication::OnMain([path] {
      const auto list = Zell::DApp()->RecentList();
      return std::find(list.begin(), list.end(), path) != list.end();
    });
  }

  fs::path folder_;
  ChildProcess second_;
};

TEST_F(OpenFailuresE2eTest, TheAlertNamesTheFileAndWhyFromEveryPlaceAPathComesFrom) {
  const std::string clip = Clip(SmallClip(2.0));
  ASSERT_FALSE(clip.empty());
  const std::string missing = At("missing.mov");
  ASSERT_TRUE(RunInProcess({missing}, [&] {
    // The command line.
    ShownAlert alert = WaitForAlert("command-line");
    EXPECT_EQ(alert.title, "Error");
    EXPECT_EQ(alert.message, "An error occurred while trying to open the file.");
    EXPECT_EQ(alert.informative, missing + "\nThe file does not exist.");
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    ASSERT_TRUE(Answer("Return", "command line"));
    const WindowId welcome = X().WaitForWindow("Tavrel", tavrel::test::kWaitLimit).value_or(0);
    ASSERT_NE(welcome, 0u);

    // A second launch hands a missing path over.
    const std::string moved = At("moved away.mov");
    ASSERT_TRUE(HandOver(moved));
    alert = WaitForAlert("hand-over");
    EXPECT_EQ(alert.informative, moved + "\nThe file does not exist.");
    ASSERT_TRUE(Answer("Return", "hand-over"));

    // A file nobody may read (mode 000). Root reads it all the same, so as root only this row is
    // left out; the unit tests give the refusal's error number instead.
    const std::string locked = At("locked.mov");
    std::ofstream(locked) << "locked";
    fs::permissions(locked, fs::perms::none);
    if (geteuid() == 0) {
      std::cout << "[ SKIPPED  ] the mode-000 file: root may read it\n";
    } else {
      ASSERT_TRUE(HandOver(locked));
      alert = WaitForAlert("mode-000");
      EXPECT_EQ(alert.informative, locked + "\nThe file cannot be read: Permission denied.");
      ASSERT_TRUE(Answer("Return", "mode 000"));
    }

    // A file that holds no media: named, with what the reader found, and a report to offer.
    const std::string text = At("notes.mov");
    std::ofstream(text) << "not a movie";
    ASSERT_TRUE(HandOver(text));
    alert = WaitForAlert("no-media");
    EXPECT_EQ(alert.informative, text + "\nNo usable audio or video could be found.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK", "Report Problem..."}));
    ASSERT_TRUE(Answer("Return", "no media"));

    // A recent item whose file is gone: opened, closed, removed, then chosen in the welcome window.
    const std::string recent = At("recent.mov");
    fs::copy_file(clip, recent);
    ASSERT_TRUE(HandOver(recent));
    const WindowId player = WaitForPlayer(getpid(), recent);
    ASSERT_NE(player, 0u);
    ASSERT_TRUE(Recent(recent));
    ASSERT_TRUE(X().Activate(player));
    X().Key("ctrl+w");
    ASSERT_TRUE(X().WaitUntil([&] { return X().FindWindows(PlayerTitle(recent)).empty(); }, "the player closed"));
    const WindowId shown = X().WaitForWindow("Tavrel", tavrel::test::kWaitLimit).value_or(0);
    ASSERT_NE(shown, 0u);
    fs::remove(recent);
    ASSERT_TRUE(X().Activate(shown));
    X().KeepScreenshot("welcome-with-the-gone-file");
    // The newest recent item is selected; Return opens it.
    X().Key("Return");
    alert = WaitForAlert("recent-item-gone");
    EXPECT_EQ(alert.informative, recent + "\nThe file does not exist.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK", "Remove from List"}));
    // Its second button, "Remove from List".
    X().Key("Tab");
    X().KeepScreenshot("remove-from-list-focused");
    ASSERT_TRUE(Answer("space", "remove from list"));
    EXPECT_FALSE(Recent(recent)) << "the gone file is still on the recent list";
    X().KeepScreenshot("welcome-after-removal");
  }));
}

}  // namespace
}  // namespace tavrel::e2e
