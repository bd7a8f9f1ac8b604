#pragma once
// The base of the program's one application controller, the last link of the responder chain. It
// creates the preferences object and the preferences window controller, turns command-line
// arguments and the task documents of later instances into tasks, runs its task queue one task per
// loop turn, and registers the framework's built-in commands. The product derives its controller
// and hands it over through CreateAppController. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/DController.h"
#include "app/controller/DWindowController.h"
#include "app/preferences/DPreferences.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/xml/DXml.h"

namespace Zell {

class DDocument;

class DAppController : public DController {
 public:
  static constexpr const char* kPreferences = "Preferences";
  static constexpr const char* kVersion = "Version";
  static constexpr const char* kHumanReadableVersion = "HumanReadableVersion";
  static constexpr const char* kPreferencesWindow = "PreferencesWindow";

  // Task documents: "Tasks" elements whose child elements are the tasks, named by their tags.
  static constexpr const char* kTasksTag = "Tasks";
  static constexpr const char* kActivateTag = "Activate";

  static constexpr const char* kShowEditorCommand = "cmd_zell_internal_show_editor";
  static constexpr const char* kShowBindingsCommand = "cmd_zell_internal_show_bindings";
  static constexpr const char* kShowNotificationsCommand = "cmd_zell_internal_show_notifications";
  static constexpr const char* kShowPropertyChangesCommand = "cmd_zell_internal_show_propertychanges";
  static constexpr const char* kShowPerformLayoutCommand = "cmd_zell_internal_show_performlayout";
  static constexpr const char* kPreferencesCommand = "cmd_preferences";
  static constexpr const char* kClearRecentsCommand = "cmd_zell_clear_recents";
  static constexpr const char* kOpenRecentMenuCommand = "cmd_zell_open_recent_menu";
  static constexpr const char* kOpenRecentCommand = "cmd_zell_open_recent";

  // The process-wide debugging switches of the internal menu; never stored.
  struct DebugFlags {
    bool showBindings = false;
    bool showNotifications = false;  // the object model's notification trace
    bool showPropertyChanges = false;
    bool showPerformLayout = false;
  };
  static DebugFlags& Debug();
  // The live layout editor belongs to the view toolkit, which installs how to ask and switch it.
  struct LayoutEditorSwitch {
    std::function<bool()> isOn;
    std::function<void(bool)> setOn;
  };
  static void SetLayoutEditorSwitch(LayoutEditorSwitch editorSwitch);

  DAppController();
  ~DAppController() override;

  void DidChangeProperty(const DProperty& property) override;

  // Called once when the main loop has started; registers the built-in commands. The first queued
  // task runs right after it.
  virtual void ApplicationLaunched();
  // Called at the end of start-up, before the loop; the product loads its resources here.
  virtual void ApplicationInitialized() {}
  // A later instance: turns its arguments into tasks under the "Tasks" element. The base appends
  // "Activate"; overrides append their own tasks first, so "Activate" stays last.
  virtual bool InterpretCommandLine(const std::vector<std::string>& arguments, const std::shared_ptr<DXml>& tasks);
  // Every task of every "Tasks" element at the top of the document, in document order.
  virtual void PerformTasks(const std::shared_ptr<DXml>& document);
  // One task element; the base handles "Activate" (queued, so it runs after the tasks before it).
  virtual void PerformTask(const std::shared_ptr<DXml>& task);
  // The first instance's own command line; false ends the program. The base does nothing.
  virtual bool ProcessCommandLine(const std::vector<std::string>& arguments);
  virtual bool OpenFile(const std::string& path);
  virtual std::shared_ptr<DDocument> CreateDocument(const std::string& text);
  // A new preferences object, created and initialised.
  virtual std::shared_ptr<DPreferences> CreatePreferences();
  // Appends the internal debugging items to the menu description.
  virtual void CreateInternalMenu(DXml& menu);
  virtual std::shared_ptr<DWindowController> CreatePreferencesController();

  // Appends a task, or puts it in front of the queue. A task runs in a later loop turn, one task
  // per turn, so other posted work interleaves between tasks.
  void PostTask(std::function<void()> task);
  void PostTaskFirst(std::function<void()> task);
  // Runs the first queued task, if any; posts the next drain while tasks remain.
  void RunNextTask();
  size_t TaskCount() const { return tasks_.size(); }

  // Makes sure "PreferencesWindow" holds a controller with a window; false (and logged once) when
  // the resources hold no preferences window.
  bool LoadPreferencesWindow();
  // The "MenuBar" resource element of that "Name", or null.
  std::shared_ptr<DXml> FindMenuBarByName(const std::string& name);

  // -1, 0 or 1 as version a is older than, equal to or newer than b; missing pieces count as 0.
  static int CompareVersions(const std::string& a, const std::string& b);
  // The "."-separated pieces as numbers from their leading digits; a piece without digits, or out
  // of the 32-bit range, counts as 0 (versions come from the network).
  static std::vector<std::int32_t> ParseVersion(const std::string& text);
  // Appends a "MenuItem" element with the title and the command.
  static void AddMenuItemXml(DXml& menu, const std::string& title, const std::string& command);

  // The preferences object; set by the application during start-up.
  DPropertyObjectT_Weak<DPreferences> preferences_{this, kPreferences};
  DPropertyT<std::string> version_{this, kVersion};
  DPropertyT<std::string> humanReadableVersion_{this, kHumanReadableVersion};
  DPropertyObjectT<DWindowController> preferencesWindow_{this, kPreferencesWindow};

 private:
  void RegisterBuiltInCommands();
  void RebuildRecentMenu(const std::shared_ptr<DMenuItemBase>& item);
  void PostDrain();

  std::vector<std::function<void()>> tasks_;  // in run order
  bool missingPreferencesWindowLogged_ = false;
};

}  // namespace Zell
