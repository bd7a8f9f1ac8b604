// The application made inside the test program, as the program makes it: the clip of its command
// line opens in a player window on the X server, which the application and the screen agree on.

#include "e2e/E2eTest.h"

#include <QAction>
#include <QApplication>
#include <QUrl>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/workspace/DWorkspace.h"
#include "e2e/InProcessWidgets.h"
#include "views/menu/DMenuBar.h"
#include "views/menu/DMenuItem.h"
#include "views/window/DWindow.h"
#include "MakerPages.h"

namespace tavrel::e2e {
namespace {

class InProcessPlayerTest : public E2eTest {
 protected:
  ClipSpec spec_ = SmallClip(2.0);
};

TEST_F(InProcessPlayerTest, TheCommandLinesClipOpensInAPlayerWindowOnTheScreen) {
  const std::string clip = Clip(spec_);
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId window = WaitForPlayer(getpid(), clip);
    ASSERT_NE(window, 0u);
    const auto [documents, title, geometry] = InProcessApplication::OnMain([] {
      QRect shown;
      std::string text;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->windowTitle().endsWith(" - Tavrel")) continue;
        text = widget->windowTitle().toStdString();
        shown = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
      }
      return std::make_tuple(Zell::DApp()->Documents().size(), text, shown);
    });
    EXPECT_EQ(documents, 1u);
    EXPECT_EQ(title, PlayerTitle(clip));
    EXPECT_EQ(geometry, X().ClientGeometry(window));
    const ShownFrame opened = FrameShownOnceDrawn(window, clip, spec_, 0, 2, "opened");
    EXPECT_EQ(opened.frame, 0);
    EXPECT_LT(opened.rmse, 0.05);
  }));
}

}  // namespace
}  // namespace tavrel::e2e

namespace tavrel::e2e {
namespace {

// The window-size button at the right end of the menu strip reads the size the picture is shown at
// from the start, before anyone uses it.
TEST_F(InProcessPlayerTest, TheSizeButtonReadsThePicturesShownSizeWhenThePlayerOpens) {
  const std::string clip = Clip(spec_);
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId window = WaitForPlayer(getpid(), clip);
    ASSERT_NE(window, 0u);
    // Its text, and whether the button is wide enough to show all of it.
    const auto sizeButton = [] {
      return InProcessApplication::OnMain([] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          if (!widget->isVisible() || !widget->windowTitle().endsWith(" - Tavrel")) continue;
          auto* strip = widget->findChild<QMenuBar*>();
          QWidget* corner = strip ? strip->cornerWidget(Qt::TopRightCorner) : nullptr;
          if (auto* button = corner ? corner->findChild<QToolButton*>() : nullptr)
            return std::make_pair(button->text().toStdString(), button->width() >= button->sizeHint().width());
        }
        return std::make_pair(std::string(), false);
      });
    };
    std::pair<std::string, bool> shown;
    EXPECT_TRUE(X().WaitUntil(
        [&] {
          shown = sizeButton();
          return shown.first == "640 x 360" && shown.second;
        },
        "the size button reading 640 x 360 in full"))
        << shown.first << (shown.second ? "" : ", cut");
    X().KeepScreenshot("opened");
  }));
}

// The player windows of the application, on its thread.
std::vector<std::shared_ptr<Zell::DWindow>> PlayerWindows() {
  std::vector<std::shared_ptr<Zell::DWindow>> players;
  for (const auto& controller : Zell::DApp()->WindowControllers()) {
    auto shown = std::dynamic_pointer_cast<Zell::DWindow>(controller->Window());
    if (shown && shown->GetPlatformWindow() && shown->GetPlatformWindow()->windowTitle().endsWith(" - Tavrel"))
      players.push_back(std::move(shown));
  }
  return players;
}

// The Help menu justified to the right joins the window-size button at the right end of the
// player's strip, before it, both shown whole; a click on each opens its own menu.
TEST_F(InProcessPlayerTest, TwoRightJustifiedMenusSitSideBySideAtTheStripsEndAndEachOpensOnAClick) {
  const std::string clip = Clip(spec_);
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId window = WaitForPlayer(getpid(), clip);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(X().Activate(window));
    ASSERT_TRUE(InProcessApplication::OnMain([] {
      for (const auto& player : PlayerWindows()) {
        auto bar = player->GetMenuBar();
        for (const auto& menu : bar ? bar->Menus() : std::vector<std::shared_ptr<Zell::DMenuItem>>{}) {
          if (menu->title_() != "Help") continue;
          menu->justification_ = std::string(Zell::DWindow::kJustifyRight);
          return true;
        }
      }
      return false;
    }));
    // The player's corner buttons shown whole, left to right: their texts and places on the screen.
    const auto corner = [] {
      return InProcessApplication::OnMain([] {
        std::vector<std::pair<std::string, QRect>> buttons;
        for (const auto& player : PlayerWindows())
          for (QToolButton* button : player->RightMenuButtons())
            if (button->isVisible() && button->width() >= button->sizeHint().width())
              buttons.emplace_back(button->text().toStdString(),
                                   QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        return buttons;
      });
    };
    std::vector<std::pair<std::string, QRect>> shown;
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          shown = corner();
          return shown.size() == 2 && shown[0].first == "Help" && shown[1].first == "640 x 360";
        },
        "Help and the size button, both whole, at the strip's end"));
    const QRect client = X().ClientGeometry(window);
    EXPECT_LT(shown[0].second.right(), shown[1].second.left());
    EXPECT_GT(shown[0].second.left(), client.center().x());
    EXPECT_GE(shown[1].second.right(), client.right() - 12);
    X().KeepScreenshot("two right menus");

    // Each opens its own menu on a click; Escape closes it again.
    for (const auto& [title, entry] :
         std::vector<std::pair<std::string, std::string>>{{"Help", "About Tavrel"}, {"640 x 360", "Half Size"}}) {
      const QPoint at = MenuTitleOnScreen(title);
      ASSERT_FALSE(at.isNull()) << title;
      X().Click(at);
      EXPECT_TRUE(X().WaitUntil([&] { return !OpenMenuEntryOnScreen(entry).isNull(); }, title + " open"));
      X().KeepScreenshot(title + " open");
      X().Key("Escape");
      EXPECT_TRUE(X().WaitUntil([&] { return OpenMenuEntryOnScreen(entry).isNull(); }, title + " closed"));
    }
  }));
}

}  // namespace
}  // namespace tavrel::e2e

namespace tavrel::e2e {
namespace {

// Help > the user guide and the website, chosen with the mouse and the keys, ask the desktop for the
// build's addresses of them, the ones the welcome window opens.
TEST_F(InProcessPlayerTest, TheHelpMenusPagesOpenTheBuildsAddresses) {
  const std::string clip = Clip(spec_);
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId window = WaitForPlayer(getpid(), clip);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(X().Activate(window));
    // Read and written on the application's thread only.
    auto opened = std::make_shared<std::vector<std::string>>();
    InProcessApplication::OnMain([opened] {
      Zell::DWorkspace::SetLauncher({[opened](const QUrl& url) {
                                       opened->push_back(url.toString().toStdString());
                                       return true;
                                     },
                                     nullptr});
    });
    // Where the strip shows "Help", on the screen.
    const QPoint help = InProcessApplication::OnMain([] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->windowTitle().endsWith(" - Tavrel")) continue;
        if (auto* strip = widget->findChild<QMenuBar*>())
          for (QAction* action : strip->actions())
            if (action->text() == "Help") return strip->mapToGlobal(strip->actionGeometry(action).center());
      }
      return QPoint();
    });
    ASSERT_FALSE(help.isNull());
    const QRect below(help.x() - 10, help.y() + 12, 160, 60);
    // Clicks "Help" and waits for its menu to drop.
    const auto openHelp = [&](const std::string& name) {
      const QImage closed = X().GrabRegion(below);
      X().Click(help);
      return X().WaitUntil([&] { return Rmse(X().GrabRegion(below), closed) > 0.03; },
                           name + ": the Help menu dropping");
    };
    const auto openedSoFar = [&](size_t count, const std::string& name) {
      std::vector<std::string> pages;
      X().WaitUntil(
          [&] {
            pages = InProcessApplication::OnMain([opened] { return *opened; });
            return pages.size() >= count;
          },
          name + " asked for");
      return pages;
    };
    ASSERT_TRUE(openHelp("guide"));
    X().Key("Down");
    X().KeepScreenshot("help-menu-guide");
    X().Key("Return");
    EXPECT_EQ(openedSoFar(1, "the user guide"), std::vector<std::string>{MakerPages::UserGuide()});
    ASSERT_TRUE(openHelp("website"));
    X().Key("Down");
    X().Key("Down");
    X().KeepScreenshot("help-menu-website");
    X().Key("Return");
    EXPECT_EQ(openedSoFar(2, "the product page"),
              (std::vector<std::string>{MakerPages::UserGuide(), MakerPages::ProductPage()}));
  }));
}

}  // namespace
}  // namespace tavrel::e2e
