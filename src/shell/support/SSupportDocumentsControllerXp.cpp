/*
 * Gathers texts about the program and the computer into properties the window's views are bound
 * to, keeps the user's list of extra files, and copies a finished archive to the desktop. Opening
 * the panel, dropping files and removing a selection all end in one assignment to the file list,
 * whose change notice rebuilds the list controller. The archive command first has the derived
 * class write a folder, then copies whatever the archive path names. That path is the sole link
 * between the two steps, so writing must come before copying.
 */
#include "SSupportDocumentsControllerXp.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "SupportFolder.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "app/panels/DFilePanel.h"
#include "shell/DesktopAlerts.h"
#include "core/object/DCreate.h"
#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "core/xml/DXml.h"
#include "shell/SAppPreferences.h"
#include "views/alert/DAlertXp.h"
#include "views/view/DBaseView.h"
#include "views/window/DWindow.h"

SSupportDocumentsControllerXp::SSupportDocumentsControllerXp() = default;

SSupportDocumentsControllerXp::~SSupportDocumentsControllerXp() = default;

void SSupportDocumentsControllerXp::Init() {
  Zell::DWindowController::Init();
  collectingConsoleLog_ = false;
  collectingSystemLog_ = false;
  collectingSystemProfile_ = false;
  collectingFiles_ = false;
  // Both list controllers exist from the start because the change handler makes new ones only when
  // a file list changes.
  otherFilesController_ = Zell::DCreate<Zell::DDataController>();
  crashReportsController_ = Zell::DCreate<Zell::DDataController>();
}

void SSupportDocumentsControllerXp::LoadWindow() {
  std::shared_ptr<Zell::DWindow> window = Zell::DWindow::CreateFromTemplate(kTemplateName);
  SetWindow(window);
  if (window) {
    window->SetAfterLoadHandler([](std::shared_ptr<Zell::DWindow> loaded) {
      if (loaded) loaded->Center();
    });
  }
  // The handlers below hold a weak pointer, so they do not keep the controller alive, and each
  // does nothing once it is gone.
  std::weak_ptr<SSupportDocumentsControllerXp> weak = As<SSupportDocumentsControllerXp>();
  SetAction(kArchiveCommand, [weak] {
    // Holding the shared pointer across both calls keeps the controller alive even though the
    // second may close its window.
    auto self = weak.lock();
    if (!self) return;
    // One after the other whatever the first did: a folder that could not be made leaves the copy
    // nothing to take, and its own alert says so.
    self->CreateFileArchive();
    self->ArchiveAndReveal();
  });
  SetAction(kAddFilesCommand, [weak] {
    if (auto self = weak.lock()) self->ChooseOtherFiles();
  });
  SetAction(kRemoveFilesCommand, [weak] {
    if (auto self = weak.lock()) self->RemoveSelectedOtherFiles();
  });
  ObserveView(As<Zell::DObject>(), kDropViewName, Zell::DBaseViewXp::kDrop,
              [weak](std::shared_ptr<Zell::DObject> view) {
                if (auto self = weak.lock()) self->TakeDrop(view);
              });
}

// A drop that holds just folders or files already listed adds 0 and is not marked as handled.
void SSupportDocumentsControllerXp::TakeDrop(const std::shared_ptr<Zell::DObject>& view) {
  auto dropped = Zell::DCast<Zell::DBaseViewXp>(view);
  std::vector<std::string> paths;
  if (!dropped || !dropped->GetDropFiles(paths)) return;
  if (AddOtherFiles(paths) > 0) dropped->SetDropHandled(true);
}

// Works on a copy of the list and assigns it back once, so ten new files cause one rebuild of the
// list controller, not ten.
int SSupportDocumentsControllerXp::AddOtherFiles(const std::vector<std::string>& paths) {
  std::vector<std::shared_ptr<Zell::DFile>> files = otherFilesToCollect_();
  // Captures the growing copy by reference, so repeats within one call are caught too: with a
  // listed, the paths a, b, b add one file. Paths are compared as text, so the same file reached
  // by another spelling counts as new.
  const auto listed = [&files](const std::string& path) {
    return std::any_of(files.begin(), files.end(), [&](const auto& file) { return file && file->path_() == path; });
  };
  int added = 0;
  for (const std::string& path : paths) {
    // The overload with an error code returns false for a missing or unreadable path, where the
    // other would throw.
    std::error_code error;
    // A folder, a device or a pipe would not copy as one file.
    if (path.empty() || !std::filesystem::is_regular_file(path, error) || listed(path)) continue;
    auto file = Zell::DCreate<Zell::DFile>();
    file->path_ = path;
    files.push_back(file);
    ++added;
  }
  // With nothing added the property is left alone, so the list controller and its selection stay
  // as they are.
  if (added > 0) otherFilesToCollect_ = files;
  return added;
}

// The selected entries are the same file objects as in the list, since the list controller is
// filled from it, so they are matched by identity and not by path.
void SSupportDocumentsControllerXp::RemoveSelectedOtherFiles() {
  auto list = otherFilesController_();
  if (!list || list->selection().empty()) return;
  const auto selection = list->selection();
  std::vector<std::shared_ptr<Zell::DFile>> kept;
  for (const auto& file : otherFilesToCollect_())
    if (std::find(selection.begin(), selection.end(), file) == selection.end()) kept.push_back(file);
  otherFilesToCollect_ = kept;
}

void SSupportDocumentsControllerXp::ChooseOtherFiles() {
  auto panel = std::make_shared<Zell::DFilePanel>();
  panel->AddFilter(Zell::Localize("All Files"), "*");
  std::weak_ptr<SSupportDocumentsControllerXp> weak = As<SSupportDocumentsControllerXp>();
  // The callback gets a weak pointer because the controller may be gone by the time the user
  // answers; a cancelled panel changes nothing.
  panel->OpenFiles([weak](bool chosen, std::vector<std::string> paths) {
    auto self = weak.lock();
    if (self && chosen) self->AddOtherFiles(paths);
  });
}

// A null window, or one of another type, still reaches the base but gets no binding.
void SSupportDocumentsControllerXp::SetWindow(std::shared_ptr<Zell::DWindowBase> window) {
  Zell::DWindowController::SetWindow(window);
  auto shown = std::dynamic_pointer_cast<Zell::DWindowXp>(window);
  if (auto root = shown ? shown->GetView() : nullptr) root->SetBindingRoot(As<Zell::DObject>());
}

std::shared_ptr<Zell::DDataController> SSupportDocumentsControllerXp::ListOf(
    const std::vector<std::shared_ptr<Zell::DFile>>& files) {
  auto list = Zell::DCreate<Zell::DDataController>();
  for (const auto& file : files) list->Add(file);
  return list;
}

// Properties are told apart by address. Those set in here match no branch, so a change notice from
// them goes no further than the base.
void SSupportDocumentsControllerXp::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DWindowController::DidChangeProperty(property);
  if (&property == &otherFilesToCollect_) {
    otherFilesController_ = ListOf(otherFilesToCollect_());
  } else if (&property == &crashReports_) {
    crashReportsController_ = ListOf(crashReports_());
  } else if (&property == &collectingSystemLog_ || &property == &collectingConsoleLog_ ||
             &property == &collectingSystemProfile_ || &property == &collectingFiles_) {
    busy_ = collectingSystemLog_() || collectingConsoleLog_() || collectingSystemProfile_() || collectingFiles_();
  }
}

void SSupportDocumentsControllerXp::CollectAll() {
  ShowWindow();
  busy_ = true;
  CollectApplicationProfile();
  CollectSystemProfile();
  CollectSystemLog();
  CollectConsoleLog();
  CollectScreenshot();
  CollectPreferences();
  CollectCrashReports();
}

// Leaves the archive path untouched; while that is empty, the copy step reports a missing source.
bool SSupportDocumentsControllerXp::CreateFileArchive() { return false; }

bool SSupportDocumentsControllerXp::ArchiveAndReveal() {
  const std::string archive = archivePath_();
  const std::string name = Zell::DPath::Filename(archive);
  // Holds the outcome of the whole copy, while the next variable just receives what opening a
  // folder reports.
  Zell::DError failure = Zell::Dok;
  Zell::DError error = Zell::Dok;
  // No archive was written (its folder could not be made): nothing to copy from.
  SupportFolder desktop =
      archive.empty() ? SupportFolder() : SupportFolder::OpenUsersFolder(Zell::DPath::UserDesktopFolder(), error);
  std::string destination;
  if (archive.empty()) {
    failure = Zell::DError(Zell::DFileXp::kSourceMissing);
  } else if (!desktop.IsOpen()) {
    failure = error;
  } else if (!Zell::DPath::IsFolder(archive)) {
    // An archive that is a single file is copied under its own name, straight onto the desktop.
    destination = Zell::DPath::Combine(desktop.Path(), name);
    failure = desktop.CopyFile(name, archive);
  } else {
    SupportFolder copy = desktop.Subfolder(name, error);
    if (!copy.IsOpen()) {
      failure = error;
    } else {
      destination = copy.Path();
      // Flat: every entry is copied as a file.
      for (const std::string& entry : Zell::DPath::ContentsOfFolder(archive)) {
        const std::string entryName = Zell::DPath::Filename(entry);
        if (entryName == "." || entryName == "..") continue;
        const Zell::DError copied = copy.CopyFile(entryName, entry);
        // The loop carries on after a failed entry, so the remaining files still get copied; the
        // last failure is the one shown.
        if (copied.Type() != Zell::DError::kNoError) failure = copied;
      }
    }
  }
  // One failed entry is enough to end here, without revealing the copy or closing the window.
  if (failure.Type() != Zell::DError::kNoError) {
    std::string informative = failure.RecoverySuggestion();
    if (Zell::DPath::IsFolder(archive))
      informative += " " + Zell::Localize("The gathered files are kept in %1.", {archive});
    Zell::DAlertXp::ThrowErrorAlert(Zell::Localize("Error"), failure.Message(), informative);
    return false;
  }
  DesktopAlerts::RevealFolder(destination, Zell::Localize("the support documents"));
  TryToClose();
  return true;
}

// A controller that was given but has since been destroyed counts as not given. The result is null
// when there is no application either, so callers must check it.
std::shared_ptr<Zell::DAppController> SSupportDocumentsControllerXp::AppController() const {
  if (auto controller = appController_.lock()) return controller;
  auto application = Zell::DAppIfCreated();
  return application ? application->Controller() : nullptr;
}

// Without an application the earlier text stays; without a controller just the version line is
// missing.
void SSupportDocumentsControllerXp::CollectApplicationProfile() {
  auto application = Zell::DAppIfCreated();
  if (!application) return;
  const std::string end = LineEnding();
  std::string profile = "Name: " + application->name_() + end + "Identifier: " + application->identifier_() + end;
  if (auto controller = AppController()) profile += "Version: " + controller->version_() + end;
  applicationProfile_ = profile;
}

// The preferences write themselves into the empty element, which is then printed as the text.
// Preferences of another class fail the cast and leave the property unchanged.
void SSupportDocumentsControllerXp::CollectPreferences() {
  auto document = Zell::DXml::Create("<Object/>");
  auto element = document ? document->ChildByIndex(0) : nullptr;
  auto controller = AppController();
  auto preferences = std::dynamic_pointer_cast<SAppPreferences>(controller ? controller->preferences_() : nullptr);
  if (!element || !preferences) return;
  preferences->Serialize(element);
  preferences_ = element->Print();
}

// Spelled-out ranges do not depend on the locale and also hold for negative char values, so each
// byte of a non-ASCII UTF-8 letter is rejected.
bool SSupportDocumentsControllerXp::IsUnsafeCharacter(char character) {
  const bool letterOrDigit = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                             (character >= '0' && character <= '9');
  return !letterOrDigit && character != '.' && character != ' ' && character != '-';
}

// Characters are dropped, not replaced: "App", "12/7" and "Wed Jan 2 02:03:55 1980" give "App 127
// Wed Jan 2 020355 1980". Spaces stay, so an empty case number leaves two in a row.
std::string SSupportDocumentsControllerXp::ArchiveBaseName(const std::string& name, const std::string& caseNumber,
                                                           const std::string& dateAndTime) {
  std::string base = name + " " + caseNumber + " " + dateAndTime;
  std::erase_if(base, IsUnsafeCharacter);
  return base;
}
