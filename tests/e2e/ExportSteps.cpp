/*
 * Sends the clicks and keys that edit and export, and reads the written files back through ffprobe
 * and ffmpeg. Widgets and documents belong to the application's thread, so their state is read
 * inside OnMain, while the input goes through X() from the test's own thread. Steps that open a
 * dialog or a pop-up poll for it before the next key, since keys go to whatever has the focus. A
 * failed ASSERT leaves only the helper it is in, and the calling test goes on.
 */
#include "e2e/ExportSteps.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "SAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "document/document/SDocument.h"
#include "document/export/SExportDetailsController.h"
#include "document/export/SExportSession.h"
#include "inspector/controller/SInspectorController.h"
#include "media/presentation/SPresentation.h"
#include "playback/PlayerController.h"
#include "views/alert/DDialogController.h"
#include "views/view/DBaseView.h"

namespace tavrel::e2e {

std::shared_ptr<SInspectorController> ShownInspector() {
  auto controller = SAppController::Instance();
  return std::dynamic_pointer_cast<SInspectorController>(controller ? controller->InspectorController() : nullptr);
}

std::shared_ptr<SPresentation> FrontPresentation() {
  auto document = SAppController::FrontmostDocument();
  return document ? document->presentation() : nullptr;
}

// Whether the front presentation, read on the application's thread, passes the test.
bool PresentationIs(const std::function<bool(SPresentation&)>& test) {
  // The test is captured by copy: after OnMain gives up at 10 s the task may still run, when the
  // caller's own object is gone.
  return InProcessApplication::OnMain([test] {
    auto presentation = FrontPresentation();
    return presentation && test(*presentation);
  });
}

// -1 means no inspector or no player; a task that missed OnMain's limit gives 0 along with a test
// failure.
int64_t Position() {
  return InProcessApplication::OnMain([] {
    auto shown = ShownInspector();
    auto player = shown ? shown->player_() : nullptr;
    return player ? player->CurrentPositionTicks() : int64_t(-1);
  });
}

// One of the dialogs the front document keeps while it runs.
using DialogOf = std::function<std::shared_ptr<Zell::DDialogController>(SDocument&)>;
// These hold no controller: each call asks the document it is given, so they must run on the
// application's thread.
const DialogOf kDetails = [](SDocument& d) { return d.exportDetailsController(); };
const DialogOf kWarning = [](SDocument& d) { return d.packageValidationController(); };
const DialogOf kSettings = [](SDocument& d) { return d.packageSettingsController(); };

// The centre of the named view of the dialog's content, while the dialog shows it.
QPoint DialogViewOnScreen(const DialogOf& dialog, const std::string& name) {
  return InProcessApplication::OnMain([dialog, name] {
    auto document = SAppController::FrontmostDocument();
    auto controller = document ? dialog(*document) : nullptr;
    auto view = controller ? controller->View() : nullptr;
    // A missing document, controller or view ends here as a null view; callers poll until the
    // point is not null.
    return CentreOnScreen(view ? view->FindViewByName(name) : nullptr);
  });
}

bool WindowShown(const std::string& title) {
  return InProcessApplication::OnMain([title] {
    // Qt also lists hidden top-level widgets, hence the visibility test.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && widget->windowTitle().toStdString() == title) return true;
    return false;
  });
}

bool PopupOpen() {
  return InProcessApplication::OnMain([] { return QApplication::activePopupWidget() != nullptr; });
}

// One value ffprobe shows of the stream ("v:0", "a:1", "d:0") or of the file (no stream), as its first line.
std::string Probe(const std::string& file, const std::string& stream, const std::string& entry) {
  std::vector<std::string> command = {"ffprobe", "-v", "error"};
  if (!stream.empty()) command.insert(command.end(), {"-select_streams", stream});
  // csv=p=0 leaves out the section name, so "stream=width,height" reads as "1280,720".
  command.insert(command.end(), {"-show_entries", entry, "-of", "csv=p=0", file});
  const CommandResult probe = RunCommand(command);
  // Without a line break the whole output is kept. A stream the file lacks gives an empty string,
  // which lets a caller check that there is no "a:2".
  return probe.out.substr(0, probe.out.find_first_of("\r\n"));
}

// The tone of one channel of the movie's audio track, decoded by ffmpeg (Hz; 0 for silence).
double ToneOf(const std::string& movie, int track, int channel) {
  const CommandResult decoded = RunCommand(
      {"ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-map", "0:a:" + std::to_string(track), "-af",
       "pan=mono|c0=c" + std::to_string(channel), "-ar", "48000", "-f", "s16le", "-acodec", "pcm_s16le", "-"},
      {}, std::chrono::seconds(60));
  // A failed decode gives the same 0 as silence.
  if (!decoded.Ok()) return 0.0;
  // Two bytes make one sample, and an odd last byte is dropped by the division.
  std::vector<short> samples(decoded.out.size() / sizeof(short));
  std::memcpy(samples.data(), decoded.out.data(), samples.size() * sizeof(short));
  return SinkRecorder::Measure(samples).frequency;
}

// Frame n of the file (counted from its first shown frame, or from the first at or after `from`
// seconds), decoded by ffmpeg, at the size given.
QImage NthFrame(const std::string& file, int n, const std::string& filter, QSize size, double from) {
  std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v", "error"};
  // Before -i the seek applies to the input, so the filter's frame count n starts again at the
  // place sought.
  if (from > 0.0) command.insert(command.end(), {"-ss", std::to_string(from)});
  // The escaped comma stays inside eq(); a bare one would end the select filter. The given filter
  // must scale to exactly `size`, because raw video carries no dimensions.
  command.insert(command.end(),
                 {"-i", file, "-map", "0:v:0", "-vf", "select=eq(n\\," + std::to_string(n) + ")," + filter, "-frames:v",
                  "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  const CommandResult decoded = RunCommand(command, {}, std::chrono::seconds(60));
  // Three bytes a pixel: 320 x 180 needs 172800. Less output, as when the file has no frame n,
  // gives a null image.
  const size_t bytes = size_t(size.width()) * size_t(size.height()) * 3;
  if (!decoded.Ok() || decoded.out.size() < bytes) return QImage();
  // The rows are packed, so their length is passed explicitly. This QImage only borrows the bytes
  // of `decoded`, and the copy outlives them.
  return QImage(reinterpret_cast<const uchar*>(decoded.out.data()), size.width(), size.height(), size.width() * 3,
                QImage::Format_RGB888)
      .copy();
}

// Frame n of the 25 fps source: sought to half a frame before it, so that ffmpeg decodes from the key
// frame before it rather than from the start.
QImage SourceFrame(const std::string& clip, int n, const std::string& filter, QSize size) {
  // For n = 10 the seek goes to 9.5 / 25 = 0.38 s, between frame 9 at 0.36 s and frame 10 at 0.40
  // s, so rounding cannot pick a neighbour.
  return NthFrame(clip, 0, filter, size, n > 0 ? (n - 0.5) / 25.0 : 0.0);
}

void EditE2eTest::PerformLater(const std::string& command) {
  InProcessApplication::OnMain([command] {
    // The timer fires after OnMain's task has returned, so a slow command does not use up its 10
    // s.
    QTimer::singleShot(0, [command] {
      EXPECT_TRUE(Zell::DApp()->PerformCommand(nullptr, command)) << command << " was not performed";
    });
  });
}

void EditE2eTest::ChooseNextItem(const std::function<QPoint()>& at, const std::string& popup) {
  QPoint point;
  // The poll that succeeds also stores the point, so the click goes to where the pop-up was last
  // seen.
  ASSERT_TRUE(X().WaitUntil([&] { return !(point = at()).isNull(); }, popup + " on the screen"));
  X().Click(point);
  ASSERT_TRUE(X().WaitUntil([] { return PopupOpen(); }, popup + " open"));
  X().Key("Down");
  X().Key("Return");
}

void EditE2eTest::ChooseNextItem(const std::string& popup) {
  ChooseNextItem([popup] { return InspectorViewOnScreen(popup); }, popup);
}

void EditE2eTest::TypeOver(const QPoint& field, const std::string& text, const std::string& name, bool commit) {
  ASSERT_FALSE(field.isNull()) << name;
  X().Click(field);
  X().Key("ctrl+a");
  X().Run({"xdotool", "type", "--delay", "40", text});
  if (commit) X().Key("Return");
}

void EditE2eTest::TypeInto(const std::string& field, const std::string& text) {
  // The field is looked up once, without waiting, so it must already be on the screen.
  TypeOver(InspectorViewOnScreen(field), text, field);
}

void EditE2eTest::SaveAs(const std::string& path) {
  ASSERT_TRUE(X().WaitUntil([] { return SavePanelHasFocus(); }, "the save panel with the focus"));
  // Selects the name already in the panel, so that the path replaces it.
  X().Key("ctrl+a");
  EXPECT_TRUE(X().Run({"xdotool", "type", "--delay", "10", path}).Ok());
  X().Key("Return");
}

void EditE2eTest::Press(const DialogOf& dialog, const std::string& button, const std::string& what) {
  QPoint at;
  ASSERT_TRUE(X().WaitUntil([&] { return !(at = DialogViewOnScreen(dialog, button)).isNull(); }, what));
  X().Click(at);
}

void EditE2eTest::ExportMovie(WindowId player, const std::string& path) {
  ASSERT_TRUE(X().Activate(player));
  X().Key("ctrl+e");
  ASSERT_TRUE(X().WaitForWindow("Export Movie"));
  ASSERT_TRUE(
      X().WaitUntil([] { return !DialogViewOnScreen(kDetails, SExportDetailsController::kExportButton).isNull(); },
                    "the export details dialog"));
  X().KeepScreenshot("movie details");
  Press(kDetails, SExportDetailsController::kExportButton, "the details' Export");
  SaveAs(path);
  // Counts exactly one export, so this works only for the first one of the process.
  EXPECT_TRUE(X().WaitUntil([] { return ExportsEnded(1); }, "the movie export ended", std::chrono::seconds(90)));
}

bool EditE2eTest::ExportsEnded(size_t count) {
  return InProcessApplication::OnMain([count] {
    auto controller = SAppController::Instance();
    auto sessions = controller ? controller->exportSessions_() : nullptr;
    // The exact count keeps an earlier export's end from passing for that of one not yet listed.
    // With 0 an empty list passes.
    if (!sessions || sessions->arrangedObjects().size() != count) return false;
    for (const auto& object : sessions->arrangedObjects()) {
      auto session = Zell::DCast<SExportSession>(object);
      // Ended says nothing of success: a failed export counts too.
      if (!session || session->currentState() != SExportSession::ExportState::Ended) return false;
    }
    return true;
  });
}

WindowId EditE2eTest::OpenForEditing(const std::string& clip) {
  const WindowId player = WaitForPlayer(getpid(), clip);
  EXPECT_NE(player, 0u);
  if (player == 0) return 0;
  // Only queued at this point, so the wait for the window comes before the toggle is looked up.
  PerformLater("cmd_show_inspector_time");
  EXPECT_TRUE(X().WaitForWindow(std::filesystem::path(clip).filename().string()));
  const QPoint toggle = InspectorViewOnScreen("EditModeToggle");
  EXPECT_FALSE(toggle.isNull());
  if (toggle.isNull() || !ClickIntoEditMode(X(), toggle)) return 0;
  return player;
}

}  // namespace tavrel::e2e
