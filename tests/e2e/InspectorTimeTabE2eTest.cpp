// The inspector's time tab in the real application on a real X server: the user puts the document
// into edit mode, marks an in and an out point in the player window with the keys, adds the trim row
// and a chapter with the inspector's buttons, and exports the trimmed movie through the details
// dialog and the save panel; ffprobe reads what was written.

#include "e2e/E2eTest.h"
#include "e2e/InProcessWidgets.h"

#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "document/document/SDocument.h"
#include "e2e/ClickIntoEditMode.h"
#include "document/export/SExportDetailsController.h"
#include "document/export/SExportSession.h"
#include "inspector/controller/SInspectorController.h"
#include "mox/time/CTimeCode.h"
#include "inspector/timecode/DSysTimeCodeEntryField.h"
#include "inspector/timecode/TimeCodeField.h"
#include "support/TemporaryFolder.h"
#include "views/controls/DStaticTextXp.h"
#include "views/controls/DTableView.h"
#include "views/view/DBaseView.h"

namespace tavrel::e2e {
namespace {

constexpr int64_t kFrameTicks = 400000;  // 25 frames a second

class InspectorTimeTabE2eTest : public E2eTest {
 protected:
  static std::shared_ptr<SInspectorController> Inspector() {
    auto controller = SAppController::Instance();
    return std::dynamic_pointer_cast<SInspectorController>(controller ? controller->InspectorController() : nullptr);
  }
  // The centre of the view on the screen; a null point without it or its widget.
  static QPoint CentreOf(const std::shared_ptr<Zell::DBaseView>& view) {
    QWidget* widget = view ? view->Element() : nullptr;
    return widget && widget->isVisible() ? widget->mapToGlobal(widget->rect().center()) : QPoint();
  }
  static QPoint CentreOfInspectorView(const std::string& name) {
    return InProcessApplication::OnMain([name] {
      auto inspector = Inspector();
      return CentreOf(inspector ? Zell::DCast<Zell::DBaseView>(inspector->FindViewByName(name)) : nullptr);
    });
  }
  // The text of the named view (a text or a time code field) in the time tab's trim row; "" without
  // the row.
  static std::string TrimRowText(const std::string& name) {
    return InProcessApplication::OnMain([name] {
      auto inspector = Inspector();
      auto table = Zell::DCast<Zell::DTableViewXp>(inspector ? inspector->FindViewByName("TrimTable") : nullptr);
      if (!table) return std::string();
      for (const auto& cell : table->CellViews())
        if (auto text = Zell::DCast<Zell::DStaticTextXp>(cell->FindViewByName(name))) {
          return text->FormattedText();
        } else if (auto field = Zell::DCast<Tavrel::TimeCodeField>(cell->FindViewByName(name))) {
          return field->Widget()->text().toStdString();
        }
      return std::string();
    });
  }
  static int64_t Position() {
    return InProcessApplication::OnMain([] {
      auto shown = Inspector();
      auto player = shown ? shown->player_() : nullptr;
      return player ? player->CurrentPositionTicks() : int64_t(-1);
    });
  }
  // The time code text of the frame at 25 frames a second, as the inspector's fields write it.
  static std::string TimeCodeOfFrame(int64_t frame) {
    Quillmarsh::Mox::CTimeCode code(25.0, false);
    code.FromFrames(frame);
    char text[Quillmarsh::Mox::CTimeCode::kStringSize];
    return code.ToString(text, ';');
  }
  // Performs the application's command of that name once the current work is done, as its menu entry
  // does (it may run a modal dialog); a command nobody performs fails the test.
  static void PerformLater(const std::string& command) {
    InProcessApplication::OnMain([command] {
      QTimer::singleShot(0, [command] {
        EXPECT_TRUE(Zell::DApp()->PerformCommand(nullptr, command)) << command << " was not performed";
      });
    });
  }
  // The key `count` times, each once the player has taken the one before.
  void StepRight(int count, int64_t& frame) {
    for (int n = 0; n < count; ++n) {
      X().Key("Right");
      ++frame;
      ASSERT_TRUE(X().WaitUntil([&] { return Position() == frame * kFrameTicks; }, "the player one frame on"));
    }
  }

  ClipSpec spec_ = SmallClip(6.0);
};

TEST_F(InspectorTimeTabE2eTest, TheKeysMarksATrimTheInspectorShowsAndTheExportWritesIt) {
  const std::string clip = Clip(spec_);
  ASSERT_FALSE(clip.empty());
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-export");
  ASSERT_FALSE(folder.Path().empty());
  const std::string output = folder.At("trimmed.mov");
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId player = WaitForPlayer(getpid(), clip);
    ASSERT_NE(player, 0u);
    // The inspector on its time tab, as the menu entry of "cmd_show_inspector_time" shows it.
    PerformLater("cmd_show_inspector_time");
    const auto found = X().WaitForWindow(std::filesystem::path(clip).filename().string());
    ASSERT_TRUE(found);
    const WindowId inspector = *found;
    EXPECT_TRUE(InProcessApplication::OnMain([] {
      auto shown = Inspector();
      auto tab = shown ? Zell::DCast<Zell::DBaseView>(shown->FindViewByName("TimeTab")) : nullptr;
      return tab && tab->visible_() && shown->selectedTab_() == SInspectorController::TabType::Time;
    }));

    // Edit mode from the toggle.
    const QPoint toggle = CentreOfInspectorView("EditModeToggle");
    ASSERT_FALSE(toggle.isNull());
    ASSERT_TRUE(ClickIntoEditMode(X(), toggle));

    // In at frame 25 and out at frame 75 with the player's keys.
    ASSERT_TRUE(X().Activate(player));
    int64_t frame = 0;
    StepRight(25, frame);
    X().Key("i");
    StepRight(50, frame);
    X().Key("o");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto shown = Inspector();
            auto presentation = shown ? shown->presentation_() : nullptr;
            // The out point is the end of the frame shown: frame 75 is the last one kept.
            return presentation && presentation->trimIn() == 25 * kFrameTicks &&
                   presentation->trimOut() == 76 * kFrameTicks;
          });
        },
        "the trim from frame 25 to the end of frame 75"));

    // The trim row from its add button.
    const QPoint plus = CentreOfInspectorView("TrimPlusButton");
    ASSERT_FALSE(plus.isNull());
    X().Click(plus);
    ASSERT_TRUE(X().WaitUntil([] { return !TrimRowText("TrimInText").empty(); }, "the trim row"));
    EXPECT_EQ(TrimRowText("TrimInText"), TimeCodeOfFrame(25));
    EXPECT_EQ(TrimRowText("TrimOutText"), TimeCodeOfFrame(76));
    EXPECT_EQ(TrimRowText("TrimDurationText"), TimeCodeOfFrame(51));
    EXPECT_EQ(InProcessApplication::OnMain([] { return Inspector()->trimDuration_(); }), 51 * kFrameTicks);
    EXPECT_FALSE(InProcessApplication::OnMain(
        [] { return Inspector()->FindViewByName("TrimPlusButton")->AsBoolForKeyPath("Enabled"); }));

    // A chapter at the player's position, 3 s, with its image.
    const QPoint addChapter = CentreOfInspectorView("AddChapterButton");
    ASSERT_FALSE(addChapter.isNull());
    X().Click(addChapter);
    EXPECT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto document = SAppController::FrontmostDocument();
            const auto chapters = document ? document->chapters() : std::vector<std::shared_ptr<SChapter>>();
            return chapters.size() == 1 && chapters[0]->time() == 75 * kFrameTicks && chapters[0]->image() != nullptr;
          });
        },
        "a chapter at 3 s (frame 75) with its image"));
    const QImage shown = X().GrabWindow(inspector);
    X().KeepScreenshot("inspector", shown);
    EXPECT_TRUE(NotBlank(shown));
    X().KeepScreenshot("screen");

    // The export: its details dialog's button, then the save panel with the path typed.
    PerformLater("cmd_export_movie");
    ASSERT_TRUE(X().WaitForWindow("Export Movie"));
    QPoint exportButton;
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          exportButton = InProcessApplication::OnMain([] {
            auto document = SAppController::FrontmostDocument();
            auto details = document ? document->exportDetailsController() : nullptr;
            auto view = details ? details->View() : nullptr;
            return CentreOf(
                view ? Zell::DCast<Zell::DBaseView>(view->FindViewByName(SExportDetailsController::kExportButton))
                     : nullptr);
          });
          return !exportButton.isNull();
        },
        "the export details dialog"));
    X().KeepScreenshot("details");
    X().Click(exportButton);
    ASSERT_TRUE(X().WaitUntil([] { return SavePanelHasFocus(); }, "the save panel with the focus"));
    X().Key("ctrl+a");
    EXPECT_TRUE(X().Run({"xdotool", "type", "--delay", "10", output}).Ok());
    X().KeepScreenshot("save panel");
    X().Key("Return");
    EXPECT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto controller = SAppController::Instance();
            auto sessions = controller ? controller->exportSessions_() : nullptr;
            if (!sessions || sessions->arrangedObjects().empty()) return false;
            for (const auto& object : sessions->arrangedObjects()) {
              auto session = Zell::DCast<SExportSession>(object);
              if (!session || session->currentState() != SExportSession::ExportState::Ended) return false;
            }
            return true;
          });
        },
        "the export ended"));
  }));

  // What was written: a picture of 2 s within one frame (frames 25 to 75: 2.04 s), 640x360, and its
  // sound.
  const CommandResult video = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "stream=width,height,duration", "-of", "csv=p=0", output});
  ASSERT_TRUE(video.Ok()) << video.err;
  int width = 0;
  int height = 0;
  double seconds = 0.0;
  ASSERT_EQ(std::sscanf(video.out.c_str(), "%d,%d,%lf", &width, &height, &seconds), 3) << video.out;
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  EXPECT_NEAR(seconds, 2.0, 0.0401) << video.out;
  const CommandResult audio = RunCommand({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                          "stream=codec_type", "-of", "csv=p=0", output});
  EXPECT_EQ(audio.out, "audio\n");
}

}  // namespace
}  // namespace tavrel::e2e
