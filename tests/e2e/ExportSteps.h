#pragma once
// The steps and the checks the in-process tests of editing and exporting share: the front document's
// presentation and inspector, the dialogs the document keeps and where their views are, the save
// panel answered by typing, the end of the exports, and what ffprobe and ffmpeg read of a written file.

#include <QImage>
#include <QPoint>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "e2e/ClickIntoEditMode.h"
#include "e2e/E2eTest.h"
#include "e2e/InProcessWidgets.h"

class SDocument;
class SInspectorController;
class SPresentation;
namespace Zell {
class DDialogController;
}

namespace tavrel::e2e {

std::shared_ptr<SInspectorController> ShownInspector();
std::shared_ptr<SPresentation> FrontPresentation();
// Whether the front presentation, read on the application's thread, passes the test.
bool PresentationIs(const std::function<bool(SPresentation&)>& test);
int64_t Position();
// One of the dialogs the front document keeps while it runs.
using DialogOf = std::function<std::shared_ptr<Zell::DDialogController>(SDocument&)>;
extern const DialogOf kDetails;
extern const DialogOf kWarning;
extern const DialogOf kSettings;
// The centre of the named view of the dialog's content, while the dialog shows it.
QPoint DialogViewOnScreen(const DialogOf& dialog, const std::string& name);
bool WindowShown(const std::string& title);
bool PopupOpen();
// One value ffprobe shows of the stream ("v:0", "a:1", "d:0") or of the file (no stream), as its first line.
std::string Probe(const std::string& file, const std::string& stream, const std::string& entry);
// The tone of one channel of the movie's audio track, decoded by ffmpeg (Hz; 0 for silence).
double ToneOf(const std::string& movie, int track, int channel);
// Frame n of the file (counted from its first shown frame, or from the first at or after `from`
// seconds), decoded by ffmpeg, at the size given.
QImage NthFrame(const std::string& file, int n, const std::string& filter, QSize size, double from = 0.0);
// Frame n of the 25 fps source: sought to half a frame before it, so that ffmpeg decodes from the key
// frame before it rather than from the start.
QImage SourceFrame(const std::string& clip, int n, const std::string& filter, QSize size);

// The fixture of the tests that edit in the inspector and export: its steps aimed with XTest.
class EditE2eTest : public E2eTest {
 protected:
  // Performs the application command from the application's loop, after this call returns.
  static void PerformLater(const std::string& command);
  // Clicks the pop-up (found by `at` once it shows) and takes the entry after its current one.
  void ChooseNextItem(const std::function<QPoint()>& at, const std::string& popup);
  void ChooseNextItem(const std::string& popup);
  // Clicks into the field, selects what it holds and types the text over it, then Return unless
  // the field is a dialog's (where Return is the default button's).
  void TypeOver(const QPoint& field, const std::string& text, const std::string& name, bool commit = true);
  void TypeInto(const std::string& field, const std::string& text);
  // Types the path into the save panel that is up and saves.
  void SaveAs(const std::string& path);
  // Clicks the named button of the dialog once it shows.
  void Press(const DialogOf& dialog, const std::string& button, const std::string& what);
  // Ctrl+E in the player, the details dialog's Export clicked, the path typed into the save panel: the
  // movie's export is the only one, and has ended.
  void ExportMovie(WindowId player, const std::string& path);
  // Whether the application lists `count` exports, every one of them ended.
  static bool ExportsEnded(size_t count);
  // The player's and the inspector's windows, the inspector's time tab in edit mode; 0 with a failure.
  WindowId OpenForEditing(const std::string& clip);
};

}  // namespace tavrel::e2e
