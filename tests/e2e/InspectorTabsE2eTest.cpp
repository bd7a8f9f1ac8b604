// The inspector's five tabs in the real application on a real X server, for a ProRes movie with 5.1
// PCM sound, a time code from 01:00:00:00 and two chapters: each tab is shown by its menu command
// and kept as a screenshot of the window at its default size, which stays one size and fits a
// 1366x768 screen; the time tab lists the chapters at their time codes.

#include "e2e/E2eTest.h"

#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "inspector/controller/SInspectorController.h"
#include "inspector/timecode/DSysTimeCodeEntryField.h"
#include "inspector/timecode/TimeCodeField.h"
#include "support/TemporaryFolder.h"
#include "views/controls/DTableView.h"
#include "views/view/DBaseView.h"

namespace tavrel::e2e {
namespace {

class InspectorTabsE2eTest : public E2eTest {
 protected:
  static std::shared_ptr<SInspectorController> Inspector() {
    auto controller = SAppController::Instance();
    return std::dynamic_pointer_cast<SInspectorController>(controller ? controller->InspectorController() : nullptr);
  }
  // True while the named tab of the inspector is shown.
  static bool TabShown(const std::string& tab) {
    return InProcessApplication::OnMain([tab] {
      auto inspector = Inspector();
      auto view = inspector ? Zell::DCast<Zell::DBaseView>(inspector->FindViewByName(tab)) : nullptr;
      QWidget* widget = view ? view->Element() : nullptr;
      return view && view->visible_() && widget && widget->isVisible();
    });
  }
  // The time codes the chapter table's rows show, in row order.
  static std::vector<std::string> ChapterTimeCodes() {
    return InProcessApplication::OnMain([] {
      std::vector<std::string> codes;
      auto inspector = Inspector();
      auto table = Zell::DCast<Zell::DTableViewXp>(inspector ? inspector->FindViewByName("ChapterTable") : nullptr);
      if (!table) return codes;
      for (const auto& cell : table->CellViews())
        if (auto field = Zell::DCast<Tavrel::TimeCodeField>(cell->FindViewByName("ChapterTime")))
          codes.push_back(field->Widget()->text().toStdString());
      return codes;
    });
  }
  static void PerformLater(const std::string& command) {
    InProcessApplication::OnMain([command] {
      QTimer::singleShot(0, [command] {
        EXPECT_TRUE(Zell::DApp()->PerformCommand(nullptr, command)) << command << " was not performed";
      });
    });
  }
};

TEST_F(InspectorTabsE2eTest, EachTabOfAProResMovieShowsWithinTheWindow) {
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-tabs");
  ASSERT_FALSE(folder.Path().empty());
  const std::string chapters = folder.At("chapters.txt");
  {
    std::ofstream text(chapters);
    text << ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=Opening\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3000\ntitle=Second Part\n";
  }
  const std::string movie = folder.At("prores-51.mov");
  const CommandResult made = RunCommand({"ffmpeg",
                                         "-v",
                                         "error",
                                         "-y",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "testsrc=size=640x360:rate=25:duration=3",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "sine=frequency=440:sample_rate=48000:duration=3",
                                         "-i",
                                         chapters,
                                         "-map",
                                         "0",
                                         "-map",
                                         "1",
                                         "-map_chapters",
                                         "2",
                                         "-c:v",
                                         "prores_ks",
                                         "-profile:v",
                                         "3",
                                         "-c:a",
                                         "pcm_s24le",
                                         "-ac",
                                         "6",
                                         "-timecode",
                                         "01:00:00:00",
                                         movie});
  ASSERT_TRUE(made.Ok()) << made.err;
  ASSERT_TRUE(RunInProcess({movie}, [&] {
    ASSERT_NE(WaitForPlayer(getpid(), movie), 0u);
    PerformLater("cmd_show_inspector_container");
    const auto found = X().WaitForWindow(std::filesystem::path(movie).filename().string());
    ASSERT_TRUE(found);
    const WindowId inspector = *found;
    const std::vector<std::pair<std::string, std::string>> tabs = {{"cmd_show_inspector_container", "ContainerTab"},
                                                                   {"cmd_show_inspector_video", "VideoTab"},
                                                                   {"cmd_show_inspector_audio", "AudioTab"},
                                                                   {"cmd_show_inspector_subtitle", "SubtitleTab"},
                                                                   {"cmd_show_inspector_time", "TimeTab"}};
    QSize first;
    for (const auto& [command, tab] : tabs) {
      PerformLater(command);
      ASSERT_TRUE(X().WaitUntil([&, tab = tab] { return TabShown(tab); }, tab.c_str()));
      // The window keeps one size on every tab, and that fits a 1366x768 screen.
      const QRect frame = X().FrameGeometry(inspector);
      EXPECT_LE(frame.width(), 1366) << tab;
      EXPECT_LE(frame.height(), 768) << tab;
      if (first.isEmpty()) first = frame.size();
      EXPECT_EQ(frame.size(), first) << tab;
      const QImage shown = X().GrabWindow(inspector);
      X().KeepScreenshot("inspector-" + tab, shown);
      EXPECT_TRUE(NotBlank(shown)) << tab;
    }
    // The file's chapters at their own time codes, which start where the video's does: 1.5 s is
    // frame 37.
    EXPECT_EQ(ChapterTimeCodes(), (std::vector<std::string>{"01:00:00:00", "01:00:01:12"}));
  }));
}

}  // namespace
}  // namespace tavrel::e2e
