#pragma once
// The portable half of the application object: the root of a running program, reached through
// DApp(). It declares the application's properties and actions, holds the controller, the resource
// registry and the preferences, and runs start-up (Init). The loop, posting and shutdown are the
// platform half's (DApplication). UI thread only, except PerformOnMainThread and AsyncInvokeFunction.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/object/DAction.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"

namespace Zell {

class DAppController;
class DAppResources;
class DPreferences;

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
  static constexpr const char* kScreenParametersChanged = "ScreenParametersChanged";

  DApplicationXp();
  ~DApplicationXp() override;

  // Start-up: the controller from the product's hook, the single-instance launch, the preferences
  // and the log level, then the controller's ApplicationInitialized. A failure requests Shutdown.
  void Init() override;

  virtual std::vector<std::string> CommandLineArgs() = 0;
  // Runs the main loop and returns the exit code.
  virtual int Run() = 0;
  // Ends the loop (or, before the loop, makes Run return at once).
  virtual void Shutdown() = 0;
  // Releases every singleton registered with the singleton manager, this application's included.
  virtual void ReleaseSingletons();
  // Brings the program's frontmost window forward.
  virtual void Activate() = 0;
  // True when this instance goes on starting; the platform half hands over to a running instance.
  virtual bool PerformSingleInstanceLaunch() { return true; }
  // Queues the function for a later turn of the main loop, from any thread.
  virtual void AsyncInvokeFunction(std::function<void()> function) = 0;
  virtual void SetMenuBar(const std::string& /*name*/) {}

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
  // Typed to the document class once documents exist; any object until then.
  DPropertyObjectT_Weak<DObject> frontmostDocument_{this, kFrontmostDocument};
  DAction windowControllerAdded_{this, kWindowControllerAdded};
  DAction windowControllerRemoved_{this, kWindowControllerRemoved};
  DAction documentAdded_{this, kDocumentAdded};
  DAction documentRemoved_{this, kDocumentRemoved};
  DAction recentListCleared_{this, kRecentListCleared};
  DAction screenParametersChanged_{this, kScreenParametersChanged};

 protected:
  // Drops the controller, the preferences and the resources (the platform half does this after the
  // loop, while the toolkit the controller's windows need still exists).
  void ReleaseMembers();

 private:
  std::shared_ptr<DAppController> controller_;
  std::shared_ptr<DAppResources> resources_;
  std::shared_ptr<DPreferences> preferences_;
  bool launched_ = false;
};

}  // namespace Zell
