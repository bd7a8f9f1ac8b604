// Opening media from every place a path comes from, the open-error alert, and the secondary audio
// and subtitle files of the frontmost document.

#include "SAppController.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "SAppPreferences.h"
#include "SplashController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/panels/DFilePanel.h"
#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "core/util/Log.h"
#include "document/document/SDocument.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxInventoryHolder.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/base/CString.h"
#include "mox/base/RObject.h"
#include "mox/reader/CAssetReader2.h"
#include "views/alert/DAlertXp.h"

namespace {

// A document with no current asset counts as having no video, so this can be asked right after an
// open that found nothing.
bool HasVideo(const SDocument& document) {
  auto asset = document.CurrentAsset();
  return asset && asset->videoTrack();
}

bool HasSubtitles(const SDocument& document) {
  auto asset = document.CurrentAsset();
  return asset && !asset->subtitleTracks().empty();
}

// A single-file open panel that remembers its folder under "OpenMediaDirectory".
void ChooseFile(const std::string& title, const std::vector<Zell::DFilePanelXp::Filter>& filters,
                std::function<void(const std::string&)> chosen) {
  auto panel = std::make_shared<Zell::DFilePanel>();
  panel->SetInitialName(SAppPreferences::kOpenMediaDirectory);
  // ChooseFileToOpen passes an empty title, in which case SetTitle is not called.
  if (!title.empty()) panel->SetTitle(Zell::Localize(title));
  for (const auto& [description, pattern] : filters) panel->AddFilter(Zell::Localize(description), pattern);
  // The callback is moved into the panel's completion because the answer may come after this
  // function has returned. A cancelled panel ends here: chosen is not called, so callers hear
  // nothing.
  panel->OpenFile([chosen = std::move(chosen)](bool ok, std::string path) {
    if (ok) chosen(path);
  });
}

}  // namespace

// Turns the arguments into one kOpenTag child per non-empty path, which PerformTask reads back.
// With null tasks this step is skipped and the base class alone interprets the arguments.
bool SAppController::InterpretCommandLine(const std::vector<std::string>& arguments,
                                          const std::shared_ptr<Zell::DXml>& tasks) {
  if (tasks) {
    // A path that does not exist goes too: the running program says so, as a first launch would.
    for (const auto& argument : arguments) {
      if (argument.empty()) continue;
      // Relative paths are resolved here, since the program that performs the task may have
      // another working directory. When no absolute path comes back, the argument goes on as
      // typed.
      const std::string absolute = Zell::DPath::AbsolutePath(argument);
      tasks->CreateChild(kOpenTag)->SetValue(absolute.empty() ? argument : absolute);
    }
  }
  return Zell::DAppController::InterpretCommandLine(arguments, tasks);
}

// The receiving end of InterpretCommandLine: the value of a kOpenTag task is a path, and other
// tasks, null included, go to the base class.
void SAppController::PerformTask(const std::shared_ptr<Zell::DXml>& task) {
  if (task && task->Tag() == kOpenTag) {
    OpenFile(task->Value());
    return;
  }
  Zell::DAppController::PerformTask(task);
}

bool SAppController::ProcessCommandLine(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) OpenFile(argument);
  return true;
}

// True means the open was queued, not that it succeeded; failures show up later as alerts from
// OpenDocument. The task holds the controller weakly, so one that runs after the controller has
// gone does nothing.
bool SAppController::OpenFile(const std::string& path) {
  std::weak_ptr<SAppController> weak = As<SAppController>();
  PostTask([weak, path] {
    if (auto self = weak.lock()) self->OpenDocument(path);
  });
  return true;
}

std::shared_ptr<SDocument> SAppController::OpenDocument(const std::string& path) {
  return OpenDocumentFrom(path, false);
}

// Differs from OpenDocument in one respect: if the file is missing, the alert also offers to take
// it off the recent list.
std::shared_ptr<SDocument> SAppController::OpenRecentItem(const std::string& path) {
  return OpenDocumentFrom(path, true);
}

// The shared path of all opens. A failure closes the new document's windows, shows an alert and
// returns null, so callers need not report it again. The document joins the application's list
// only after it has passed the checks.
std::shared_ptr<SDocument> SAppController::OpenDocumentFrom(const std::string& path, bool recentItem) {
  MoxInventoryHolder::CodecInventory();
  auto document = documentMaker_ ? documentMaker_() : Zell::DCreate<SDocument>();
  if (!document) return nullptr;
  Zell::DError error = document->Open(path);
  // Open can succeed on a file with nothing to play. A caption file, for instance, has no audio
  // and no video but does have subtitles, so it becomes kSubtitlesOnlyError; with no subtitles
  // either it becomes kNoMediaError.
  if (error.Type() == Zell::DError::kNoError && !document->HasAudio() && !HasVideo(*document))
    error = Zell::DError(HasSubtitles(*document) ? kSubtitlesOnlyError : kNoMediaError);
  if (error.Type() != Zell::DError::kNoError) {
    CloseUnshownWindows(*document);
    int number = 0;
    // The file is probed only after a failure, to choose the alert: a readable file gets the
    // reader's reason and a report button, any other the system's reason without one.
    const FileAccess access = AccessOfFile(path, number);
    if (access == FileAccess::kReadable)
      ShowOpenError(document, Zell::DError(error.Type(), OpenErrorText(error)), path);
    else
      ShowUnreachableFile(path, access, number, recentItem);
    return nullptr;
  }
  Zell::DApp()->AddDocument(document);
  document->ShowMainWindow();
  // Hidden rather than closed: closing would make WelcomeClosed let go of the controller, and
  // DocumentRemoved could not show it again after the last document goes.
  if (welcome_) welcome_->HideWindow();
  return document;
}

// Sorts a path by what the system says of it, not by its content. The error is 0 for kReadable and
// otherwise an errno value for OpenFailureText. A path that runs through a plain file gives
// ENOTDIR and counts as missing; one in a folder that may not be searched gives EACCES and counts
// as unreadable.
SAppController::FileAccess SAppController::AccessOfFile(const std::string& path, int& error) {
  error = 0;
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) {
    // An empty path never reaches stat, so errno would be left from some earlier call; ENOENT is
    // put in its place.
    error = path.empty() ? ENOENT : errno;
    return error == ENOENT || error == ENOTDIR ? FileAccess::kMissing : FileAccess::kUnreadable;
  }
  // Success in stat does not prove that the content may be read, so the file is really opened.
  // O_NONBLOCK keeps a named pipe without a writer from blocking the call, and O_CLOEXEC keeps the
  // descriptor out of programs started meanwhile. A folder can be opened this way too and then
  // counts as readable.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    error = errno;
    return FileAccess::kUnreadable;
  }
  ::close(descriptor);
  return FileAccess::kReadable;
}

std::string SAppController::OpenFailureText(const std::string& path, FileAccess access, int error,
                                            const std::string& mediaText) {
  // The path on a line of its own, then why: the reader's reason when it could be read at all.
  std::string reason;
  switch (access) {
    case FileAccess::kMissing: reason = Zell::Localize("The file does not exist."); break;
    case FileAccess::kUnreadable:
      // With EACCES the whole text is the path, a line break and "The file cannot be read:
      // Permission denied."; an error of 0 drops the colon and the system's words.
      reason = Zell::Localize("The file cannot be read") +
               (error != 0 ? ": " + std::string(std::strerror(error)) : "") + ".";
      break;
    case FileAccess::kReadable: reason = mediaText; break;
  }
  return reason.empty() ? path : path + "\n" + reason;
}

void SAppController::ShowUnreachableFile(const std::string& path, FileAccess access, int error, bool recentItem) {
  // Nothing to report of a file that cannot be read; a recent item that is gone may leave the list.
  const std::string remove = Zell::Localize(kRemoveFromListButton);
  std::vector<std::string> buttons = {Zell::Localize("OK")};
  if (recentItem && access == FileAccess::kMissing) buttons.push_back(remove);
  Zell::DAlertXp::ShowAlert(Zell::Localize("Error"), Zell::Localize("An error occurred while trying to open the file."),
                            OpenFailureText(path, access, error, std::string()), buttons,
                            [path, remove](std::string pressed) {
                              // The alert answers with the pressed button's text, so the
                              // comparison must use the same localized string that was put on the
                              // button.
                              if (pressed != remove) return;
                              if (auto application = Zell::DAppIfCreated()) application->RemoveFromRecentList(path);
                            });
}

void SAppController::CloseUnshownWindows(SDocument& document) {
  // A refused file leaves the application as it was: the windows its document made, never shown,
  // would otherwise stay registered with the application and count as open.
  std::vector<std::shared_ptr<Zell::DWindowController>> controllers = document.windowControllers_();
  // The vector is a copy, so a controller that leaves the document's own list while closing does
  // not disturb the loop below. The main window's controller is held in a separate property and
  // has to be added.
  if (const auto main = document.mainWindowController_()) controllers.push_back(main);
  for (const auto& controller : controllers) controller->TryToClose();
}

// An error's own message wins over the text for its type. OpenDocumentFrom stores this result as
// the message of a new error, so the second pass in ShowOpenError gives the same text.
std::string SAppController::OpenErrorText(const Zell::DError& error) {
  const std::string message = error.Message();
  if (!message.empty()) return message;
  switch (error.Type()) {
    case kNoMediaError: return Zell::Localize("No usable audio or video could be found.");
    case kSubtitlesOnlyError:
      return Zell::Localize(
          "Tavrel can not use subtitles as primary media. Please open a video file first, then add the subtitles as "
          "a secondary file.");
    case kNoSecondaryAudioError: return Zell::Localize("No usable audio could be found.");
    case kNoSecondarySubtitlesError: return Zell::Localize("No usable subtitle data could be found.");
    // An unknown type without a message gives an empty text, and OpenFailureText then shows the
    // path alone.
    default: return std::string();
  }
}

void SAppController::ShowOpenError(std::shared_ptr<SDocument> document, const Zell::DError& error,
                                   const std::string& path) {
  // The alert's completion holds the document until the alert is answered. The user sees the path;
  // the report sends the error's own text, never the path.
  const std::string description = OpenErrorText(error);
  // Secondary files come without a path, so their alert shows the description by itself.
  const std::string shown = path.empty() ? description : OpenFailureText(path, FileAccess::kReadable, 0, description);
  const std::string report = Zell::Localize(kReportProblemButton);
  Zell::DAlertXp::ShowAlert(Zell::Localize("Error"), Zell::Localize("An error occurred while trying to open the file."),
                            shown, {Zell::Localize("OK"), report},
                            [document, report, description](std::string pressed) {
                              // No controller is captured, so the answer is handled even if the
                              // controller has gone by then.
                              ReportProblemFromOpenError(document, report, description, pressed);
                            });
}

void SAppController::ReportProblemFromOpenError(const std::shared_ptr<SDocument>& document,
                                                const std::string& reportTitle, const std::string& description,
                                                const std::string& pressed) {
  if (document && pressed == reportTitle) document->ReportProblemFile(description);
}

std::shared_ptr<MoxAsset> SAppController::OpenSecondaryAsset(const std::string& path) {
  using namespace Quillmarsh::Mox;
  RObject<CString> name(new CString(path.c_str()));
  RObject<CAssetReader2> reader(new CAssetReader2());
  // A negative result means the reader could not open the file. The null goes back to
  // UsableSecondaryAsset, which shows the alert.
  if (reader->Open(name.get()) < 0) return nullptr;
  auto asset = Zell::DCreate<MoxAsset>();
  const Zell::DError error = asset->LoadTracks(reader.get());
  if (error.Type() != Zell::DError::kNoError)
    Zell::DAlertXp::ThrowErrorAlert(Zell::Localize("Error"), error.Message(), error.RecoverySuggestion());
  return asset;
}

std::shared_ptr<MoxAsset> SAppController::UsableSecondaryAsset(const std::shared_ptr<SDocument>& document,
                                                               const std::string& path, bool audio) {
  auto asset = OpenSecondaryAsset(path);
  // The file must hold the kind of track asked for, whatever else is in it: a subtitle file chosen
  // as secondary audio has no audio tracks and ends in kNoSecondaryAudioError. A file that could
  // not be opened gets the same error.
  if (asset && (audio ? !asset->audioTracks().empty() : !asset->subtitleTracks().empty())) return asset;
  ShowOpenError(document, Zell::DError(audio ? kNoSecondaryAudioError : kNoSecondarySubtitlesError));
  return nullptr;
}

void SAppController::AddSecondaryAudio(const std::string& path) { AddSecondaryFile(path, true); }

void SAppController::AddSecondarySubtitles(const std::string& path) { AddSecondaryFile(path, false); }

void SAppController::AddSecondaryFile(const std::string& path, bool audio) {
  auto document = FrontmostDocument();
  auto model = document ? document->documentModel() : nullptr;
  // Checked before the file is opened, so without a frontmost document nothing is read and the
  // request ends in the log, with no alert.
  if (!model) {
    Zell::Log("attempt to add secondary %s when there is no frontmost document", audio ? "audio" : "subtitles");
    return;
  }
  auto asset = UsableSecondaryAsset(document, path, audio);
  if (!asset) return;
  // A whole new list, so that its observers see one change.
  auto& list = audio ? model->secondaryAudio : model->secondarySubtitles;
  auto files = list();
  // New files go to the end and are not compared with those present, so adding one path twice
  // gives two entries.
  files.push_back(asset);
  list = files;
}

std::shared_ptr<SDocument> SAppController::FrontmostDocument() {
  auto application = Zell::DAppIfCreated();
  return application ? std::dynamic_pointer_cast<SDocument>(application->frontmostDocument_()) : nullptr;
}

std::shared_ptr<SPresentation> SAppController::FrontmostPresentation() {
  auto document = FrontmostDocument();
  return document ? document->presentation() : nullptr;
}

std::shared_ptr<MoxAsset> SAppController::FrontmostAsset() {
  auto presentation = FrontmostPresentation();
  return presentation ? presentation->asset() : nullptr;
}

// The end of a chain from document through presentation and asset to track; a link that is null
// makes the later ones null, so callers need to test just the final result.
std::shared_ptr<MoxVideoTrack> SAppController::FrontmostVideoTrack() {
  auto asset = FrontmostAsset();
  return asset ? asset->videoTrack() : nullptr;
}

void SAppController::ChooseFileToOpen(OpenedDocument opened) {
  std::weak_ptr<SAppController> weak = As<SAppController>();
  ChooseFile(std::string(), {}, [weak, opened = std::move(opened)](const std::string& path) {
    auto self = weak.lock();
    if (!self) return;
    auto document = self->OpenDocument(path);
    // The callback also runs after a failed open, with a null document, but not after a cancelled
    // panel.
    if (opened) opened(document);
  });
}

// The target document is looked up when the file has been chosen, not when the panel opens, so a
// change of the frontmost document in between counts.
void SAppController::ChooseSecondaryAudioFile() {
  std::weak_ptr<SAppController> weak = As<SAppController>();
  ChooseFile("Open Secondary Audio File", {}, [weak](const std::string& path) {
    if (auto self = weak.lock()) self->AddSecondaryAudio(path);
  });
}

void SAppController::ChooseSecondarySubtitleFile() {
  std::weak_ptr<SAppController> weak = As<SAppController>();
  // The first filter joins the extensions of the five single-format ones below it, so a new format
  // has to be added in both places.
  ChooseFile("Open Secondary Subtitle File",
             {{"Subtitle Files", "scc,itt,xml,vtt,txt"},
              {"SCC File", "scc"},
              {"ITT File", "itt"},
              {"TTML File", "xml"},
              {"WebVTT File", "vtt"},
              {"Text File", "txt"},
              {"All Files", "*"}},
             [weak](const std::string& path) {
               if (auto self = weak.lock()) self->AddSecondarySubtitles(path);
             });
}
