// The application's command table, the last stop of the responder chain: opening, quitting, the
// About window, the inspector, meter and progress windows, the exports and the problem report. A
// window or document that registers the same name answers first while its window is frontmost.

#include "SAppController.h"

#include <QWidget>

#include <utility>

#include "SAboutBoxController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/command/DMenuItemBase.h"
#include "app/controller/DWindowBase.h"
#include "DesktopAlerts.h"
#include "core/object/DCreate.h"
#include "core/util/Localize.h"
#include "document/document/IExportSession.h"
#include "document/document/SDocument.h"
#include "inspector/controller/SInspectorController.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxVideoTrack.h"
#include "shell/meters/MeterWindowController.h"
#include "views/alert/DAlert.h"
#include "views/window/DWindow.h"

namespace {

using Tab = SInspectorController::TabType;

// Both tests look the frontmost document up anew at each call and capture nothing, so they can be
// handed to Row as plain functions. The video test is the stricter one: a document whose
// presentation, asset or video track is missing fails it.
bool HasFrontmostDocument() { return SAppController::FrontmostDocument() != nullptr; }
bool HasFrontmostVideo() { return SAppController::FrontmostVideoTrack() != nullptr; }

// Localizes the title itself, so callers pass the English text. An empty item is passed over.
void SetTitle(const std::shared_ptr<Zell::DMenuItemBase>& item, const char* title) {
  if (item) item->SetStringForKeyPath(Zell::DMenuItemBase::kTitle, Zell::Localize(title));
}

// The window commands' parts hold the controller weakly and do nothing once it is gone.
Zell::DCommand::Action Weakly(std::weak_ptr<SAppController> weak, void (SAppController::*action)()) {
  // The locked pointer keeps the controller alive until the member function returns, even if the
  // action drops the last other reference.
  return [weak = std::move(weak), action] {
    if (auto self = weak.lock()) ((*self).*action)();
  };
}

// A controller not made yet counts as hidden, so the menu titles read "Show ..." before the first
// use and again after the window has closed.
bool Shown(const std::shared_ptr<Zell::DWindowController>& controller) {
  return controller && controller->IsWindowVisible();
}

}  // namespace

// A part passed empty is not set, which leaves the command table's own default for it. The name is
// recorded in either case, so the order of the Row calls is the order RegisteredCommands reports.
void SAppController::Row(const std::string& name, Zell::DCommand::CanExecuteTest test, Zell::DCommand::Action action,
                         Zell::DCommand::MenuItemUpdater updater) {
  if (test) SetCanExecute(name, std::move(test));
  if (action) SetAction(name, std::move(action));
  if (updater) SetMenuItemUpdater(name, std::move(updater));
  registeredCommands_.push_back(name);
}

// For commands whose argument travels with the sender, such as an address or a path. No enable
// test is set for them.
void SAppController::RowWithSender(const std::string& name, Zell::DCommand::ObjectAction action) {
  SetObjectAction(name, std::move(action));
  registeredCommands_.push_back(name);
}

void SAppController::RegisterCommands() {
  // Emptied first, so that registering again would not list names twice.
  registeredCommands_.clear();
  Row(kOpenCommand, {}, [this] { ChooseFileToOpen(); });
  Row(kAddSecondaryAudioCommand, HasFrontmostDocument, [this] { ChooseSecondaryAudioFile(); });
  // Subtitles need a video track, while secondary audio needs just a document: a sound-only file
  // can take more audio but no subtitles.
  Row(kAddSecondarySubtitleCommand, HasFrontmostVideo, [this] { ChooseSecondarySubtitleFile(); });
  Row(kQuitCommand, {}, [this] { ConfirmQuit(); });
  Row(kAboutCommand, {}, [this] { ShowAboutBox(); });
  RowWithSender(kOpenUrlCommand, [](std::shared_ptr<Zell::DObject> sender) {
    if (sender) DesktopAlerts::OpenPage(sender->AsStringForKeyPath(kUrl));
  });
  RegisterWindowCommands();
  RegisterMuteSoloMenuFallbacks();
  RegisterExportCommands();
  RegisterInspectorTabCommands();
  RegisterShowFpsCommand();
  // Recorded here by hand because this command does not go through Row; its place in the list
  // stays between the inspector tabs and the recent items.
  registeredCommands_.push_back(kToggleShowFpsCommand);
  RowWithSender(kOpenRecentCommand, [this](std::shared_ptr<Zell::DObject> sender) {
    if (sender) OpenRecentItem(sender->AsStringForKeyPath(kPath));
  });
  Row(kReportProblemFileCommand, {}, [this] { ReportProblemFile(); });
  Row(kGatherSupportDocumentsCommand, {}, [this] { ShowSupportDocuments(); });
}

void SAppController::RegisterWindowCommands() {
  std::weak_ptr<SAppController> weak = As<SAppController>();
  // The title follows the state PlayAll acts on: once all players are busy the command pauses
  // them, and the item reads "Pause All".
  Row(
      kPlayAllCommand, [this] { return CanPlayAll(); }, [this] { PlayAll(); },
      [this](std::shared_ptr<Zell::DMenuItemBase> item) {
        SetTitle(item, AllPlayersPlaying() ? "Pause All" : "Play All");
      });
  // The test also covers hiding: without a frontmost document neither the inspector nor the meters
  // can be toggled from the menu. The progress window has no such test, since exports are not tied
  // to the frontmost document.
  Row(kShowInspectorCommand, HasFrontmostDocument, Weakly(weak, &SAppController::ToggleInspector),
      [weak](std::shared_ptr<Zell::DMenuItemBase> item) {
        if (auto self = weak.lock()) SetTitle(item, Shown(self->inspector_()) ? "Hide Inspector" : "Show Inspector");
      });
  Row(kShowMetersCommand, HasFrontmostDocument, Weakly(weak, &SAppController::ToggleMeterWindow),
      [weak](std::shared_ptr<Zell::DMenuItemBase> item) {
        if (auto self = weak.lock()) SetTitle(item, Shown(self->meters_) ? "Hide Audio Meters" : "Show Audio Meters");
      });
  Row(kShowProgressWindowCommand, {}, Weakly(weak, &SAppController::ToggleProgressWindow),
      [weak](std::shared_ptr<Zell::DMenuItemBase> item) {
        if (auto self = weak.lock())
          SetTitle(item, Shown(self->progress_) ? "Hide Progress Window" : "Show Progress Window");
      });
  // This item only carries a submenu and has no action. Without a test a command is enabled while
  // it acts, so the constant true is what keeps the submenu reachable.
  Row(
      kWindowPlayersCommand, [] { return true; }, {},
      [](std::shared_ptr<Zell::DMenuItemBase> item) { RebuildPlayersMenu(item); });
  RowWithSender(kRaisePlayerCommand, [](std::shared_ptr<Zell::DObject> sender) {
    if (sender) RaisePlayer(sender->AsInt32ForKeyPath(kPlayerIndex), sender->AsStringForKeyPath(kPath));
  });
}

void SAppController::RebuildPlayersMenu(const std::shared_ptr<Zell::DMenuItemBase>& item) {
  if (!item) return;
  // Cleared before anything can return early, so entries of closed documents do not stay behind
  // when there is no application.
  item->ClearMenuItems();
  auto application = Zell::DAppIfCreated();
  if (!application) return;
  const auto documents = application->Documents();
  for (size_t index = 0; index < documents.size(); ++index) {
    const auto controller = documents[index] ? documents[index]->mainWindowController_() : nullptr;
    const auto window = controller ? controller->Window() : nullptr;
    if (!window) continue;
    auto entry = item->AddMenuItemWithTitle(window->AsStringForKeyPath("Title"), kRaisePlayerCommand);
    if (!entry) continue;
    // The index is the place in the application's document list, not in the menu. With three
    // documents of which the second has no window, the entries carry 0 and 2, and RaisePlayer
    // looks them up in that same list. The path goes along to detect a list that has shifted
    // since.
    entry->SetInt32ForKeyPath(kPlayerIndex, static_cast<int>(index));
    entry->SetStringForKeyPath(kPath, documents[index]->path_());
    entry->SetInt32ForKeyPath(Zell::DMenuItemBase::kState, window->IsFrontmost() ? 1 : 0);
  }
}

// Suppose the menu was filled from A, B, C, each with its own path, and A has closed since. The
// entry for C carries 2, which is past the end of the list B, C, and nothing happens. The entry
// for B carries 1, which now finds C; the paths differ, so C is not raised in its place.
void SAppController::RaisePlayer(int index, const std::string& path) {
  auto application = Zell::DAppIfCreated();
  if (!application || index < 0) return;
  const auto documents = application->Documents();
  // The list may have changed since the menu was filled: only the same document is raised.
  if (static_cast<size_t>(index) >= documents.size() || !documents[index] || documents[index]->path_() != path) return;
  const auto controller = documents[index]->mainWindowController_();
  if (!controller) return;
  controller->ShowWindow();
  if (const auto window = controller->Window()) window->SetBoolForKeyPath(Zell::DWindowBase::kFrontmost, true);
}

void SAppController::RegisterMuteSoloMenuFallbacks() {
  // Only while no document is frontmost: the document's own rows fill these menus.
  for (const char* name : {"cmd_mute_file_menu", "cmd_mute_track_menu", "cmd_mute_channel_menu", "cmd_solo_file_menu",
                           "cmd_solo_track_menu", "cmd_solo_channel_menu"}) {
    // The constant false greys the item, and the updater removes the entries that the last
    // frontmost document's rows put there.
    Row(
        name, [] { return false; }, {},
        [](std::shared_ptr<Zell::DMenuItemBase> item) {
          if (item) item->ClearMenuItems();
        });
  }
}

void SAppController::RegisterExportCommands() {
  Row(kExportImageCommand, HasFrontmostVideo, [this] { ExportCurrentFrame(); });
  // The enable test is weaker than what the export needs: a document without an asset passes it.
  // ExportableDocument checks the rest when the command runs and shows the alert itself, so an
  // empty result just ends the action.
  Row(kExportMovieCommand, HasFrontmostDocument, [this] {
    if (auto document = ExportableDocument("No document to export")) document->ExportMovie();
  });
  Row(kExportStorePackageCommand, HasFrontmostDocument, [this] {
    if (auto document = ExportableDocument("There is no document to export.")) document->ExportiTunesStorePackage();
  });
}

void SAppController::RegisterInspectorTabCommands() {
  const std::pair<const char*, Tab> tabs[] = {{"cmd_show_inspector_container", Tab::Container},
                                              {"cmd_show_inspector_video", Tab::Video},
                                              {"cmd_show_inspector_audio", Tab::Audio},
                                              {"cmd_show_inspector_subtitle", Tab::Subtitles},
                                              {"cmd_show_inspector_time", Tab::Time}};
  for (const auto& [name, tab] : tabs) {
    // The tab is copied into the action as a number, because the local array is gone by the time
    // the command runs. ShowInspectorOnTab turns it back into the inspector's type.
    Row(name, HasFrontmostDocument, [this, code = static_cast<std::uint32_t>(tab)] { ShowInspectorOnTab(code); });
  }
}

// --- Quit ---

void SAppController::ConfirmQuit() {
  bool exporting = false;
  // Without a session list, or with an empty one, the quit goes ahead without a question.
  if (auto sessions = exportSessions_(); sessions && sessions->arrangedObjectsCount() > 0) {
    for (const auto& session : sessions->arrangedObjects()) {
      if (!session || !dynamic_cast<Tavrel::IExportSession*>(session.get())) continue;
      // Anything short of ended counts, waiting sessions included. Two ended exports and one
      // waiting make the alert appear; three ended ones do not. Objects that are not export
      // sessions were skipped above.
      if (session->AsInt32ForKeyPath(Tavrel::IExportSession::kCurrentState) != Tavrel::IExportSession::kEnded)
        exporting = true;
    }
  }
  if (!exporting) {
    Quit();
    return;
  }
  // The answer comes through a callback, so the controller is held weakly until then.
  std::weak_ptr<SAppController> weak = As<SAppController>();
  Zell::DAlertXp::ShowAlert(
      Zell::Localize("Exports Active"),
      Zell::Localize("There are files still being exported. If you quit, they will be cancelled."),
      Zell::Localize("Are you sure you want to quit?"), {Zell::Localize("Quit"), Zell::Localize("Cancel")},
      [weak](std::string pressed) {
        // The alert reports the title of the pressed button, so the comparison uses the same
        // localized text the button was given. Another answer leaves the program and its exports
        // running.
        auto self = weak.lock();
        if (self && pressed == Zell::Localize("Quit")) self->Quit();
      });
}

void SAppController::Quit() {
  auto application = Zell::DApp();
  // The windows go first, since one of them may refuse; the program is ended only after they have
  // agreed. A set quitter replaces just that last step, not the closing.
  if (!application->TryToCloseAllWindows()) return;
  if (quitter_)
    quitter_();
  else
    application->Shutdown();
}

// --- Windows ---

std::shared_ptr<SInspectorController> SAppController::Inspector() const {
  // The property holds the general controller type and SetInspectorController accepts any of them,
  // so the result is empty for another kind of controller as well as for none.
  return std::dynamic_pointer_cast<SInspectorController>(inspector_());
}

void SAppController::ToggleInspector() {
  // The controller outlives hiding, so a second toggle reuses it. After a real close
  // InspectorClosed has emptied the property, and the next toggle builds a new inspector.
  if (const auto inspector = inspector_()) {
    inspector->ToggleWindow();
    return;
  }
  auto inspector = Zell::DCreate<SInspectorController>();
  inspector->LoadWindow();
  // Stored before the window is shown, because the inspector's formats find the presentation
  // through this property.
  inspector_ = inspector;
  if (const auto window = inspector->Window()) window->Show(true);
  std::weak_ptr<SAppController> weak = As<SAppController>();
  inspector->closed_.AddObserver(shared_from_this(), [weak] {
    if (auto self = weak.lock()) self->InspectorClosed();
  });
}

void SAppController::InspectorClosed() {
  // Let go in a later turn: the controller is still inside its own notification.
  std::shared_ptr<Zell::DWindowController> closed = inspector_();
  // Emptied at once, while the local copy still holds the controller: from here on the menu offers
  // "Show Inspector" and a toggle makes a new one.
  inspector_ = std::shared_ptr<Zell::DWindowController>();
  // The function does nothing; its captured pointer is what keeps the controller alive until the
  // queue has run it.
  Zell::DApp()->AsyncInvokeFunction([closed] {});
}

void SAppController::ToggleMeterWindow() {
  // The closing observer is added only when the window is made, so repeated toggling does not pile
  // up observers.
  if (!meters_) {
    auto meters = Zell::DCreate<MeterWindowController>();
    meters->LoadWindow();
    meters_ = meters;
    std::weak_ptr<SAppController> weak = As<SAppController>();
    meters->closed_.AddObserver(shared_from_this(), [weak] {
      if (auto self = weak.lock()) self->MetersClosed();
    });
  }
  if (meters_->IsWindowVisible()) {
    meters_->HideWindow();
  } else if (const auto window = meters_->Window()) {
    // Without activation: the keys stay with the window that has them.
    window->Show(false);
  }
}

void SAppController::MetersClosed() {
  // The move empties the member, so the next toggle makes a new meter window, and the queued
  // function carries the old controller past the end of its own closing notification.
  auto closed = std::move(meters_);
  Zell::DApp()->AsyncInvokeFunction([closed] {});
}

void SAppController::ShowInspectorTab() {
  // ToggleInspector would hide a visible inspector, so it is called only when none is shown.
  if (!Shown(inspector_())) ToggleInspector();
  // Read after the toggle, which may just have made the controller.
  const auto inspector = inspector_();
  if (const auto window = inspector ? inspector->Window() : nullptr)
    window->SetBoolForKeyPath(Zell::DWindowBase::kFrontmost, true);
}

void SAppController::ShowInspectorOnTab(std::uint32_t tab) {
  ShowInspectorTab();
  // The tab is set after the inspector is shown, because before its first use there is no
  // controller to take it.
  if (const auto inspector = Inspector()) inspector->selectedTab_ = static_cast<Tab>(tab);
}

void SAppController::ShowAboutBox() {
  // The application's list of window controllers keeps it until its window closes.
  auto about = Zell::DCreate<SAboutBoxController>();
  about->LoadWindow();
  about->ShowWindow();
}

// --- Exports ---

std::shared_ptr<SDocument> SAppController::ExportableDocument(const char* message) const {
  // A found asset implies the whole chain of document, presentation and asset, so the frontmost
  // document can be returned without another test. The message differs by command and is localized
  // here.
  if (FrontmostAsset()) return FrontmostDocument();
  Zell::DAlertXp::ThrowErrorAlert(Zell::Localize("Error"), Zell::Localize(message), std::string());
  return nullptr;
}

void SAppController::ExportCurrentFrame() {
  // Asked again: a command performed by name skips its enable test.
  if (FrontmostVideoTrack()) {
    // An asset alone is not enough here: a sound-only document has no frame and gets the alert
    // below.
    if (auto document = FrontmostDocument()) document->ExportFrameImage();
    return;
  }
  Zell::DAlertXp::ThrowErrorAlert(Zell::Localize("Error"), Zell::Localize("No video frame to export"), std::string());
}

// --- Problem report ---

void SAppController::ReportProblemFile() {
  // The alert's callback holds this document itself, so the report concerns the file the question
  // was asked about, even if another window comes to the front before the answer.
  if (auto document = FrontmostDocument()) {
    auto alert = std::make_shared<Zell::DAlert>();
    alert->SetParentWindow(std::dynamic_pointer_cast<Zell::DWindow>(document->MainWindow()));
    alert->Show(Zell::Localize("Report Problem"),
                Zell::Localize("Are you sure you want to report a problem with this file?"),
                Zell::Localize("The file extension and media format information will be sent to Quillmarsh."),
                {Zell::Localize("Report"), Zell::Localize("Cancel")},
                [document](std::string pressed) { ReportProblemAfterConfirmation(document, pressed); });
    return;
  }
  // The panel's own answer names the document, which the open hands back: whatever becomes
  // frontmost meanwhile is not the chosen file's.
  ChooseFileToOpen([](const std::shared_ptr<SDocument>& opened) {
    // An empty document means the open was refused and its alert has already been shown. No
    // confirmation is asked, since the user picked the file for this purpose.
    if (opened) opened->ReportProblemFile(std::string());
  });
}

void SAppController::ReportProblemAfterConfirmation(const std::shared_ptr<SDocument>& document,
                                                    const std::string& pressed) {
  // The button is recognized by its localized title, so "Cancel" and any other answer send
  // nothing.
  if (document && pressed == Zell::Localize("Report")) document->ReportProblemFile(std::string());
}
