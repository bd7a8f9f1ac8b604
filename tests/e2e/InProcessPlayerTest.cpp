// The application made inside the test program, as the program makes it: the clip of its command
// line opens in a player window on the X server, which the application and the screen agree on.

#include "e2e/E2eTest.h"

#include <QApplication>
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
