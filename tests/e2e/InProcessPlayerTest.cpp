// The application made inside the test program, as the program makes it: the clip of its command
// line opens in a player window on the X server, which the application and the screen agree on.

#include "e2e/E2eTest.h"

#include <QApplication>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

#include <unistd.h>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"

namespace tavrel::e2e {
namespace {

class InProcessPlayerTest : public E2eTest {
 protected:
  static ClipSpec Small() {
    ClipSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.seconds = 2.0;
    return spec;
  }
  ClipSpec spec_ = Small();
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
    const ShownFrame opened = FrameShown(window, clip, spec_, 0, 2, "opened");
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
          if (auto* strip = widget->findChild<QMenuBar*>())
            if (auto* button = qobject_cast<QToolButton*>(strip->cornerWidget(Qt::TopRightCorner)))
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

}  // namespace
}  // namespace tavrel::e2e
