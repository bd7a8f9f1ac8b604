// The desktop without a browser or a file manager, as the tests' private environment is: Help >
// the user guide and the website, and the support documents put on the desktop, each end with an
// alert that says what failed (and where the support documents are), not in silence.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "MakerPages.h"
#include "e2e/E2eTest.h"
#include "e2e/InProcessWidgets.h"
#include "support/WaitLimit.h"

namespace tavrel::e2e {
namespace {

namespace fs = std::filesystem;

class DesktopFailuresE2eTest : public E2eTest {
 protected:
  // Clicks "Help", waits for its menu and chooses its entry `downs` entries down.
  bool ChooseInHelp(int downs, const std::string& name) {
    const QPoint help = MenuTitleOnScreen("Help");
    if (help.isNull()) {
      ADD_FAILURE() << "no Help menu";
      return false;
    }
    const QRect below(help.x() - 10, help.y() + 12, 160, 60);
    const QImage closed = X().GrabRegion(below);
    X().Click(help);
    if (!X().WaitUntil([&] { return Rmse(X().GrabRegion(below), closed) > 0.03; }, name + ": the Help menu dropping"))
      return false;
    for (int n = 0; n < downs; ++n) X().Key("Down");
    X().KeepScreenshot(name + "-menu");
    X().Key("Return");
    return true;
  }
  void Dismiss(const std::string& name) {
    X().Key("Return");
    X().WaitUntil([&] { return AlertOnScreen().title.empty(); }, name + ": the alert gone");
  }
};

TEST_F(DesktopFailuresE2eTest, PagesWithoutABrowserAndTheSupportDocumentsWithoutAFileManagerAreTold) {
  const std::string clip = Clip(SmallClip(2.0));
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId window = WaitForPlayer(getpid(), clip);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(X().Activate(window));

    const std::pair<int, std::string> pages[] = {{1, MakerPages::UserGuide()}, {2, MakerPages::ProductPage()}};
    for (const auto& [downs, page] : pages) {
      const std::string name = downs == 1 ? "user-guide" : "website";
      ASSERT_TRUE(ChooseInHelp(downs, name));
      const ShownAlert alert = WaitForAlert(name + "-alert");
      EXPECT_EQ(alert.title, "Error") << name;
      EXPECT_EQ(alert.message, "The page could not be opened.") << name;
      EXPECT_EQ(alert.informative,
                "No web browser could be started for " + page + ". Open the address in a browser yourself.")
          << name;
      Dismiss(name);
      ASSERT_TRUE(X().Activate(window));
    }

    // Help > Gather Support Documents..., then the window's default button, "Put on Desktop".
    ASSERT_TRUE(ChooseInHelp(4, "support-documents"));
    const auto documents = DrawnWindow("Support Documents", "support-documents", tavrel::test::kWaitLimit);
    ASSERT_TRUE(documents);
    ASSERT_TRUE(X().Activate(*documents));
    X().Key("Return");
    const ShownAlert alert = WaitForAlert("support-documents-alert");
    EXPECT_EQ(alert.title, "Error");
    EXPECT_EQ(alert.message, "No file manager could be started to show the support documents.");
    const std::string desktop = std::string(std::getenv("HOME")) + "/Desktop/";
    const std::string lead = "They are in " + desktop;
    ASSERT_EQ(alert.informative.rfind(lead, 0), 0u) << alert.informative;
    ASSERT_EQ(alert.informative.back(), '.');
    const std::string folder = alert.informative.substr(
        std::string("They are in ").size(), alert.informative.size() - 1 - std::string("They are in ").size());
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_FALSE(fs::is_empty(folder)) << folder;
    Dismiss("support documents");
  }));
}

}  // namespace
}  // namespace tavrel::e2e
