// The keys people know, in the menus of two players: Ctrl+O opens the open panel while the O key
// alone still marks the out point; the menus show the player's own keys beside their items; the
// Window menu lists the open players, and choosing one brings it to the front.

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "document/document/SDocument.h"
#include "e2e/E2eTest.h"
#include "e2e/InProcessWidgets.h"
#include "media/presentation/SPresentation.h"
#include "shell/SAppController.h"
#include "support/WaitLimit.h"

namespace tavrel::e2e {
namespace {

class MenuKeysE2eTest : public E2eTest {
 protected:
  // Clicks the strip's menu `title` and waits for it to drop; kept as a screenshot.
  bool Open(const std::string& title, const std::string& name) {
    const QPoint point = MenuTitleOnScreen(title);
    if (point.isNull()) {
      ADD_FAILURE() << "no menu " << title;
      return false;
    }
    const QRect below(point.x() - 10, point.y() + 12, 200, 120);
    const QImage closed = X().GrabRegion(below);
    X().Click(point);
    const bool dropped =
        X().WaitUntil([&] { return Rmse(X().GrabRegion(below), closed) > 0.03; }, name + ": the menu dropping");
    X().KeepScreenshot(name);
    return dropped;
  }
  static bool HasEntry(const std::vector<std::string>& entries, const std::string& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  }
  static std::int64_t TrimOut() {
    return InProcessApplication::OnMain([] {
      auto document = SAppController::FrontmostDocument();
      auto presentation = document ? document->presentation() : nullptr;
      return presentation ? std::int64_t(presentation->trimOut()) : std::int64_t(-1);
    });
  }
};

TEST_F(MenuKeysE2eTest, CtrlOOpensTheMenusShowThePlayersKeysAndTheWindowMenuListsThePlayers) {
  ClipSpec second = SmallClip(2.0);
  second.hueStart = 0.5;
  const std::vector<std::string> clips = {Clip(SmallClip(2.0)), Clip(second)};
  for (const auto& clip : clips) ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(RunInProcess(clips, [&] {
    const WindowId first = WaitForPlayer(getpid(), clips[0]);
    const WindowId last = WaitForPlayer(getpid(), clips[1]);
    ASSERT_NE(first, 0u);
    ASSERT_NE(last, 0u);
    ASSERT_TRUE(X().Activate(last));

    // Ctrl+O: the open panel.
    X().Key("ctrl+o");
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          return InProcessApplication::OnMain(
              [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; });
        },
        "the open panel after Ctrl+O"));
    X().KeepScreenshot("open-panel");
    X().Key("Escape");
    ASSERT_TRUE(X().WaitUntil(
        [&] { return InProcessApplication::OnMain([] { return QApplication::activeModalWidget() == nullptr; }); },
        "the open panel cancelled"));

    // O alone marks the out point, in edit mode, after a few steps.
    ASSERT_TRUE(X().Activate(last));
    InProcessApplication::OnMain([] {
      if (auto document = SAppController::FrontmostDocument()) document->editMode = SDocument::kEditMode;
    });
    const std::int64_t before = TrimOut();
    for (int step = 0; step < 5; ++step) X().Key("Right");
    X().Key("o");
    EXPECT_TRUE(X().WaitUntil([&] { return TrimOut() != before && TrimOut() > 0; }, "the out point marked by O"));

    // The player's keys beside their items.
    ASSERT_TRUE(X().Activate(last));
    ASSERT_TRUE(Open("Playback", "playback-menu"));
    const std::vector<std::string> playback = MenuEntries("Playback");
    X().Key("Escape");
    for (const char* entry : {"Stop\tK", "Play Forward\tL", "Play Backward\tJ", "Step Forward\tRight",
                              "Step Backward\tLeft", "Mark In\tI", "Mark Out\tO"})
      EXPECT_TRUE(HasEntry(playback, entry)) << entry;
    EXPECT_TRUE(HasEntry(playback, "Play\tSpace") || HasEntry(playback, "Pause\tSpace"));
    ASSERT_TRUE(X().Activate(last));
    ASSERT_TRUE(Open("View", "view-menu"));
    EXPECT_TRUE(HasEntry(MenuEntries("View"), "Enter Full Screen\tF11"));
    X().Key("Escape");
    ASSERT_TRUE(X().Activate(last));
    ASSERT_TRUE(Open("File", "file-menu"));
    EXPECT_TRUE(HasEntry(MenuEntries("File"), "Open...\tCtrl+O"));
    X().Key("Escape");

    // Window > Players, its last entry: the first player's entry brings that window to the front.
    ASSERT_TRUE(X().Activate(last));
    ASSERT_TRUE(Open("Window", "window-menu"));
    X().Key("Up");
    X().Key("Right");
    const std::string firstTitle = PlayerTitle(clips[0]), lastTitle = PlayerTitle(clips[1]);
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          return InProcessApplication::OnMain([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
              auto* menu = qobject_cast<QMenu*>(widget);
              if (!menu || !menu->isVisible() || menu->actions().size() != 2) continue;
              if (menu->actions()[0]->text().toStdString() == firstTitle &&
                  menu->actions()[1]->text().toStdString() == lastTitle && menu->activeAction() == menu->actions()[0])
                return true;
            }
            return false;
          });
        },
        "the players listed, the first chosen"));
    X().KeepScreenshot("window-players");
    X().Key("Return");
    EXPECT_TRUE(X().WaitUntil([&] { return X().FocusedWindow() == first; }, "the first player in front"));
    X().KeepScreenshot("first-player-raised");
  }));
}

}  // namespace
}  // namespace tavrel::e2e
