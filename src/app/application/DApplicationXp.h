#pragma once
// The portable half of the application object: the root of a running program, reached through
// DApp(). It declares the application's properties and actions, holds the controller, the resource
// registry and the preferences, and runs start-up (Init). The loop, posting and shutdown are the
// platform half's (DApplication). UI thread only, except PerformOnMainThread and AsyncInvokeFunction.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document/DDocument.h"
#include "core/object/DAction.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"

namespace Zell {

class DAppController;
class DAppResources;
class DCommand;
class DMenuItemBase;
class DPreferences;
class DWindowController;

class DApplicationXp : public DObject {
 public:
  static constexpr const char* kName = "Name";
  static constexpr const char* kPathName = "PathName";
  static constexpr const char* kIdentifier = "Identifier";
  static constexpr const char* kIsSingleInstanceApp = "IsSingleInstanceApp";
  static constexpr const char* kFrontmostDocument = "FrontmostDocument";
  static constexpr const char* kWindowControllerAdded = "WindowControllerAdded";
  static constexpr const char* kWindowControllerRemoved = "WindowControllerRemoved";
  static constexpr const char* kDocumentAdded = "DocumentAdded";
  static constexpr const char* kDocumentRemoved = "DocumentRemoved";
  static constexpr const char* kRecentListCleared = "RecentListCleared";
  static constexpr const char* kRecentListChanged = "RecentListChanged";
  static constexpr const char* kScreenParametersChanged = "ScreenParametersChanged";

  DApplicationXp();
  ~DApplicationXp() override;

  // Start-up: the controller from the product's hook, the single-instance launch, the preferences
  // and the log level, then the controller's ApplicationInitialized. A failure requests Shutdown.
  void Init() override;

  // The registry. A window controller registers when it takes its window and unregisters when the
  // window has closed; null pointers and controllers already registered are ignored.
  virtual void AddWindowController(std::shared_ptr<DWindowController> controller);
  // Also removes the controller's document when it is that document's main window controller.
  virtual void RemoveWindowController(std::shared_ptr<DWindowController> controller);
  // Registers the document and makes it "FrontmostDocument"; its main window's "Frontmost" keeps
  // that up to date from then on.
  virtual void AddDocument(std::shared_ptr<DDocument> document);
  // "FrontmostDocument" never goes on naming a removed document: it moves to the remaining document
  // whose window is frontmost, else to the last registered one, else to none.
  virtual void RemoveDocument(std::shared_ptr<DDocument> document);
  // The paths of recently opened documents, newest first.
  virtual std::vector<std::string> RecentList() { return {}; }
  // Empties the recent list, then fires "RecentListCleared".
  virtual void ClearRecentList() = 0;
  // Takes the path out of the recent list (a file that is gone), then fires "RecentListChanged".
  virtual void RemoveFromRecentList(const std::string& /*path*/) {}

  virtual std::vector<std::string> CommandLineArgs() = 0;
  // Runs the main loop and returns the exit code.
  virtual int Run() = 0;
  // Ends the loop (or, before the loop, makes Run return at once).
  virtual void Shutdown() = 0;
  // Brings the frontmost document's main window to the front (else the program's first window).
  virtual void Activate() = 0;
  // Releases every singleton registered with the singleton manager, this application's included.
  virtual void ReleaseSingletons();
  // True when this instance goes on starting; the platform half hands over to a running instance.
  virtual bool PerformSingleInstanceLaunch() { return true; }
  // Queues the function for a later turn of the main loop, from any thread.
  virtual void AsyncInvokeFunction(std::function<void()> function) = 0;
  // A process-wide cursor ("Arrow", "PointingHand", "None"); the empty name removes it.
  virtual void SetCursorOverride(const std::string& name) = 0;
  virtual void SetMenuBar(const std::string& /*name*/) {}
  // Command routing along the responder chain: the frontmost window's controller, the document that
  // owns the frontmost window, the application controller. Unknown commands are disabled and do
  // nothing; none of this is an error.
  // "Enabled" from the command's enable test (false when nobody answers), then its updater.
  virtual void ValidateMenuItem(std::shared_ptr<DMenuItemBase> item);
  // Executes the command with the sender; false when nobody answers or nothing ran.
  virtual bool PerformCommand(std::shared_ptr<DObject> sender, const std::string& name);
  virtual bool CanPerformCommand(const std::string& name);
  std::shared_ptr<DCommand> FindCommand(const std::string& name);

  std::vector<std::shared_ptr<DWindowController>> WindowControllers() const { return windowControllers_; }
  std::vector<std::shared_ptr<DDocument>> Documents() const { return documents_; }
  // Asks every window controller to close, in registration order; false at the first refusal.
  bool TryToCloseAllWindows();

  // Runs the function now on the main thread, else posts it there. Any thread.
  void PerformOnMainThread(std::function<void()> function);
  // Called once when the loop has started: the controller's ApplicationLaunched, then its first task.
  void ApplicationLaunched();

  std::shared_ptr<DAppController> Controller() const { return controller_; }
  std::shared_ptr<DAppResources> Resources() const { return resources_; }
  std::shared_ptr<DPreferences> Preferences() const { return preferences_; }

  DPropertyT<std::string> name_{this, kName};
  DPropertyT<std::string> pathName_{this, kPathName};
  DPropertyT<std::string> identifier_{this, kIdentifier};
  DPropertyT<bool> isSingleInstanceApp_{this, kIsSingleInstanceApp};
  // The document whose window was most recently frontmost.
  DPropertyObjectT_Weak<DDocument> frontmostDocument_{this, kFrontmostDocument};
  DAction windowControllerAdded_{this, kWindowControllerAdded};
  DAction windowControllerRemoved_{this, kWindowControllerRemoved};
  DAction documentAdded_{this, kDocumentAdded};
  DAction documentRemoved_{this, kDocumentRemoved};
  DAction recentListCleared_{this, kRecentListCleared};
  DAction recentListChanged_{this, kRecentListChanged};
  DAction screenParametersChanged_{this, kScreenParametersChanged};

 protected:
  bool IsRegistered(const std::shared_ptr<DDocument>& document) const;
  // Drops the documents, the window controllers, the controller, the preferences and the resources (the platform half
  // does this after the loop, while the toolkit the controller's windows need still exists).
  void ReleaseMembers();

 private:
  std::shared_ptr<DAppController> controller_;
  std::shared_ptr<DAppResources> resources_;
  std::shared_ptr<DPreferences> preferences_;
  std::vector<std::shared_ptr<DWindowController>> windowControllers_;
  std::vector<std::shared_ptr<DDocument>> documents_;
  bool launched_ = false;
};

}  // namespace Zell
