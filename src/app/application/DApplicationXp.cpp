/*
 * Starts the application and keeps its registry of window controllers and documents, through which
 * it routes commands. Init creates the controller, settles the single-instance question and loads
 * the preferences; ApplicationLaunched later starts the controller's work, and ReleaseMembers
 * drops everything held. Adding or removing a controller or document updates the lists and the
 * frontmost document first and notifies afterwards, so observers see the new state. Menu
 * validation and command execution share FindCommand, so both reach the same command.
 */
#include "app/application/DApplicationXp.h"

#include <algorithm>

#include "app/application/CreateAppController.h"
#include "app/application/DApplication.h"
#include "app/command/DMenuItemBase.h"
#include "app/controller/DAppController.h"
#include "app/controller/DWindowController.h"
#include "app/document/DDocument.h"
#include "app/preferences/DPreferences.h"
#include "app/resources/DAppResources.h"
#include "app/thread/IsMainThread.h"
#include "core/bindings/DBindingFunctions.h"
#include "core/util/DSingletonManager.h"
#include "core/util/Log.h"
#include "core/xml/DObjectFactory.h"

namespace Zell {

// The template lookup and the standard types are registered here, not in Init, so they are in
// place before Init creates the controller.
DApplicationXp::DApplicationXp() {
  resources_ = DCreate<DAppResources>();
  DObjectFactory::SetTemplateLookup(FindAppViewTemplate);
  DObjectFactory::RegisterStandardTypes();
}

DApplicationXp::~DApplicationXp() = default;

void DApplicationXp::Init() {
  DObject::Init();

  if (!IsMainThread()) {
    Log("application initialized on unexpected thread");
    Shutdown();
  }

  // The controller has to exist before the single-instance launch, because the first instance runs
  // its ProcessCommandLine there.
  auto self = As<DApplication>();
  controller_ = self ? CreateAppController(self) : nullptr;

  // Before the preferences: a later instance hands over and ends without reading them.
  if (isSingleInstanceApp_() && !PerformSingleInstanceLaunch()) {
    Shutdown();
    return;
  }
  if (!controller_) {
    // Without a controller nothing can start; the loop must not run either.
    Log("attempt to start the application without an application controller");
    Shutdown();
    return;
  }

  // Before any window or view template is read.
  DBindingFunctions::RegisterStandardFunctions();

  preferences_ = controller_->CreatePreferences();
  // The controller gets its preferences before ApplicationInitialized, so that call can already
  // read them.
  controller_->preferences_ = preferences_;
  // The one point where the level is set: everything logged before this line was not written.
  SetLogLevel(preferences_ ? preferences_->logLevel_() : 0);

  controller_->ApplicationInitialized();
}

void DApplicationXp::ReleaseSingletons() { DSingletonManager::ReleaseAll(); }

// On the main thread the function has finished when this returns; from another thread it may not
// have started yet.
void DApplicationXp::PerformOnMainThread(std::function<void()> function) {
  if (!function) return;
  if (IsMainThread())
    function();
  else
    AsyncInvokeFunction(std::move(function));
}

void DApplicationXp::ApplicationLaunched() {
  if (launched_) return;
  // Set before the controller is called, so a nested call returns at once and the first task is
  // not started twice.
  launched_ = true;
  if (!controller_) return;
  auto controller = controller_;  // kept alive through calls that may replace it
  controller->ApplicationLaunched();
  controller->RunNextTask();
}

void DApplicationXp::ReleaseMembers() {
  documents_.clear();
  windowControllers_.clear();
  preferences_.reset();
  controller_.reset();
  resources_.reset();
}

void DApplicationXp::AddWindowController(std::shared_ptr<DWindowController> controller) {
  if (!controller) return;
  // A controller that is already listed causes no second notification.
  if (std::find(windowControllers_.begin(), windowControllers_.end(), controller) != windowControllers_.end()) return;
  windowControllers_.push_back(std::move(controller));
  windowControllerAdded_.NotifyObservers();
}

void DApplicationXp::RemoveWindowController(std::shared_ptr<DWindowController> controller) {
  if (!controller) return;
  // The document goes first, so observers of its removal still find this controller in the list.
  // Closing a secondary window leaves the document registered.
  if (auto document = controller->document_()) {
    if (document->mainWindowController_() == controller) RemoveDocument(document);
  }
  windowControllers_.erase(std::remove(windowControllers_.begin(), windowControllers_.end(), controller),
                           windowControllers_.end());
  windowControllerRemoved_.NotifyObservers();
}

bool DApplicationXp::IsRegistered(const std::shared_ptr<DDocument>& document) const {
  return document && std::find(documents_.begin(), documents_.end(), document) != documents_.end();
}

void DApplicationXp::AddDocument(std::shared_ptr<DDocument> document) {
  if (!document) return;
  // A document added again is not listed twice, but it still becomes the frontmost one and the
  // action fires again.
  if (!IsRegistered(document)) documents_.push_back(document);
  if (auto window = document->MainWindow()) {
    std::weak_ptr<DWindowBase> weakWindow = window;
    std::weak_ptr<DDocument> weakDocument = document;
    std::weak_ptr<DApplicationXp> weakSelf = As<DApplicationXp>();
    // The window holds this callback, so it captures weak pointers: a strong one to the window
    // would keep that window alive through its own observer.
    window->AddObserver(Sharable(), DWindowBase::kFrontmost, [weakWindow, weakDocument, weakSelf] {
      auto window = weakWindow.lock();
      auto self = weakSelf.lock();
      // Losing the front changes nothing, so the property goes on naming the last document whose
      // window was in front.
      if (!window || !self || !window->IsFrontmost()) return;
      // A removed document's window no longer speaks for the application.
      auto document = weakDocument.lock();
      // An expired document passes this test as null, and the property then becomes empty.
      if (document && !self->IsRegistered(document)) return;
      self->frontmostDocument_ = document;
    });
  }
  frontmostDocument_ = document;
  documentAdded_.NotifyObservers();
}

void DApplicationXp::RemoveDocument(std::shared_ptr<DDocument> document) {
  if (!document) return;
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
  auto frontmost = frontmostDocument_();
  if (documents_.empty()) {
    frontmostDocument_ = std::shared_ptr<DDocument>();
  } else if (!frontmost || frontmost == document || !IsRegistered(frontmost)) {
    // With A, B and C registered and C removed while frontmost, B is the fallback as the last one
    // left; if A's window is in front, the loop picks A instead.
    std::shared_ptr<DDocument> next = documents_.back();
    for (const auto& candidate : documents_) {
      bool front = false;
      for (const auto& controller : candidate->windowControllers_()) {
        auto window = controller ? controller->Window() : nullptr;
        if (window && window->IsFrontmost()) front = true;
      }
      if (front) {
        next = candidate;
        break;
      }
    }
    frontmostDocument_ = next;
  }
  documentRemoved_.NotifyObservers();
}

bool DApplicationXp::TryToCloseAllWindows() {
  // Iterates over a copy, because a closing window unregisters its controller and would change the
  // list under the loop.
  const auto controllers = windowControllers_;
  for (const auto& controller : controllers) {
    if (controller && !controller->TryToClose()) return false;
  }
  return true;
}

std::shared_ptr<DCommand> DApplicationXp::FindCommand(const std::string& name) {
  if (name.empty()) return nullptr;
  // Copies: a lookup override may register or unregister controllers.
  const auto controllers = windowControllers_;
  for (const auto& controller : controllers) {
    auto window = controller ? controller->Window() : nullptr;
    if (!window || !window->IsFrontmost()) continue;
    if (auto windowsController = window->Controller()) {
      // A frontmost controller that doesn't know the name doesn't end the search; the documents
      // and then the application controller are still asked.
      if (auto command = windowsController->FindCommand(name)) return command;
    }
  }
  const auto documents = documents_;
  for (const auto& document : documents) {
    bool ownsFrontmostWindow = false;
    for (const auto& controller : document->windowControllers_()) {
      auto window = controller ? controller->Window() : nullptr;
      if (window && window->IsFrontmost()) {
        ownsFrontmostWindow = true;
        break;
      }
    }
    if (!ownsFrontmostWindow) continue;
    if (auto command = document->FindCommand(name)) return command;
  }
  if (!controller_) return nullptr;
  // The application controller's own group only, not its (possibly widened) virtual lookup.
  auto group = controller_->CommandGroup();
  return group ? group->FindCommand(name) : nullptr;
}

bool DApplicationXp::PerformCommand(std::shared_ptr<DObject> sender, const std::string& name) {
  auto command = FindCommand(name);
  // The result is also false when the command was found but Execute reports that nothing ran.
  return command && command->Execute(std::move(sender));
}

bool DApplicationXp::CanPerformCommand(const std::string& name) {
  auto command = FindCommand(name);
  return command && command->CanExecute();
}

void DApplicationXp::ValidateMenuItem(std::shared_ptr<DMenuItemBase> item) {
  if (!item) return;
  auto command = FindCommand(item->AsStringForKeyPath(DMenuItemBase::kCommand));
  if (!command) {
    item->SetBoolForKeyPath(DMenuItemBase::kEnabled, false);
    return;
  }
  item->SetBoolForKeyPath(DMenuItemBase::kEnabled, command->CanExecute());
  // The updater runs last, so whatever it sets on the item, "Enabled" included, stands.
  command->UpdateMenuItem(item);
}

}  // namespace Zell
