// A movie whose title is markup that names /dev/zero as a picture, followed by 300 letters, in the
// real application on a real X server: hovered in the inspector's container tab, the title's label
// (too narrow for it) shows its tool tip, which shows the markup as written, and the program neither
// reads the device nor grows.

#include "e2e/E2eTest.h"

#include <QApplication>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "support/GeneratedClips.h"
#include "support/TemporaryFolder.h"

namespace tavrel::e2e {
namespace {

// The largest resident size the process has had, in MiB (VmHWM).
long PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib / 1024;
    }
  }
  return -1;
}

// Where on the screen the centre of a shown label with this text is.
std::optional<QPoint> LabelShowing(const QString& text) {
  return InProcessApplication::OnMain([text]() -> std::optional<QPoint> {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == text) return label->mapToGlobal(label->rect().center());
      }
    }
    return std::nullopt;
  });
}

class PlainToolTipE2eTest : public E2eTest {};

TEST_F(PlainToolTipE2eTest, AMarkupTitleHoveredInTheContainerTabShowsAsWritten) {
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-tooltip");
  ASSERT_FALSE(folder.Path().empty());
  const std::string title = "<img src=\"/dev/zero\">" + std::string(300, 'x');
  const std::string movie = tavrel::test::GeneratedClip(
      folder.Path(), "markup-title.mkv",
      "-f lavfi -i testsrc=size=320x240:rate=25:duration=1 -metadata 'title=" + title + "' -c:v mpeg4 -q:v 8");
  ASSERT_FALSE(movie.empty()) << "ffmpeg made no clip";

  ASSERT_TRUE(RunInProcess({movie}, [&] {
    ASSERT_NE(WaitForPlayer(getpid(), movie), 0u);
    InProcessApplication::OnMain(
        [] { QTimer::singleShot(0, [] { Zell::DApp()->PerformCommand(nullptr, "cmd_show_inspector_container"); }); });
    ASSERT_TRUE(X().WaitForWindow("markup-title.mkv"));
    std::optional<QPoint> label;
    ASSERT_TRUE(X().WaitUntil([&] { return (label = LabelShowing(QString::fromStdString(title))).has_value(); },
                              "the title's label in the container tab"));
    const long before = PeakResidentMiB();
    // The pointer comes to rest on the label, as the user's does.
    X().MoveMouse(*label + QPoint(-20, 0));
    X().MoveMouse(*label);
    ASSERT_TRUE(X().WaitUntil([] { return InProcessApplication::OnMain([] { return QToolTip::isVisible(); }); },
                              "the title's tool tip"));
    const QString tip = InProcessApplication::OnMain([] { return QToolTip::text(); });
    X().KeepScreenshot("tooltip", X().GrabScreen());
    const QString shown = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    EXPECT_EQ(shown.toStdString(), title);
    EXPECT_LT(PeakResidentMiB() - before, 200) << "MiB more at the peak while the tool tip shows";
  }));
}

}  // namespace
}  // namespace tavrel::e2e
