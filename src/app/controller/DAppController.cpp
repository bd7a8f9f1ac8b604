/*
 * Runs application-wide work: a task queue drained through the application's asynchronous calls,
 * the built-in commands, the preferences window and version comparison. The command handlers are
 * registered at launch and read shared state when they fire, such as the static debug flags, the
 * editor switch or the preferences window property. Task documents are walked element by element,
 * and an "Activate" element becomes a queued task. A drain runs one task and posts the next drain
 * while tasks remain, so the queue keeps itself going after the first post.
 */
#include "app/controller/DAppController.h"

#include <charconv>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/command/DMenuItemBase.h"
#include "app/resources/DAppResources.h"
#include "app/controller/DPreferencesController.h"
#include "app/document/DDocument.h"
#include "core/object/DChangeBatch.h"
#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "core/util/Log.h"

namespace Zell {
namespace {

DAppController::LayoutEditorSwitch& EditorSwitch() {
  static DAppController::LayoutEditorSwitch editorSwitch;
  return editorSwitch;
}

// Without a layout editor the switch is a plain flag, so the item still shows what it was set to.
bool& EditorFlag() {
  static bool on = false;
  return on;
}

bool EditorIsOn() {
  auto& editorSwitch = EditorSwitch();
  // Reading and writing fall back to the flag separately, so a switch must supply both functions
  // for the two to agree.
  return editorSwitch.isOn ? editorSwitch.isOn() : EditorFlag();
}

void SetEditorOn(bool on) {
  auto& editorSwitch = EditorSwitch();
  if (editorSwitch.setOn)
    editorSwitch.setOn(on);
  else
    EditorFlag() = on;
}

void SetItemState(const std::shared_ptr<DMenuItemBase>& item, bool on) {
  if (item) item->SetInt32ForKeyPath(DMenuItemBase::kState, on ? 1 : 0);
}

}  // namespace

DAppController::DebugFlags& DAppController::Debug() {
  static DebugFlags flags;
  return flags;
}

void DAppController::SetLayoutEditorSwitch(LayoutEditorSwitch editorSwitch) {
  EditorSwitch() = std::move(editorSwitch);
}

DAppController::DAppController() = default;

DAppController::~DAppController() = default;

void DAppController::DidChangeProperty(const DProperty& property) {
  DController::DidChangeProperty(property);
  // The address tells which property changed. Writing the readable text may bring this method back
  // with the other property, which fails the test, so there is no loop.
  if (&property == &version_) humanReadableVersion_ = LocalizeFormat("Version %1$s", version_().c_str());
}

void DAppController::ApplicationLaunched() { RegisterBuiltInCommands(); }

void DAppController::RegisterBuiltInCommands() {
  SetAction(kShowEditorCommand, [] { SetEditorOn(!EditorIsOn()); });
  SetMenuItemUpdater(kShowEditorCommand, [](std::shared_ptr<DMenuItemBase> item) { SetItemState(item, EditorIsOn()); });

  // Registers one flag's toggle together with the updater that shows it. The lambdas copy the
  // member pointer and apply, because they outlive this call. With a flag at false, firing sets it
  // to true and passes true to apply when there is one.
  auto flagCommand = [this](const char* command, bool DebugFlags::*flag, std::function<void(bool)> apply) {
    SetAction(command, [flag, apply] {
      bool& value = Debug().*flag;
      value = !value;
      if (apply) apply(value);
    });
    SetMenuItemUpdater(command, [flag](std::shared_ptr<DMenuItemBase> item) { SetItemState(item, Debug().*flag); });
  };
  flagCommand(kShowBindingsCommand, &DebugFlags::showBindings, nullptr);
  flagCommand(kShowNotificationsCommand, &DebugFlags::showNotifications, [](bool on) { DSetNotificationTrace(on); });
  flagCommand(kShowPropertyChangesCommand, &DebugFlags::showPropertyChanges, nullptr);
  flagCommand(kShowPerformLayoutCommand, &DebugFlags::showPerformLayout, nullptr);

  // The controller lives as long as the application; its own commands need no weak capture.
  SetAction(kPreferencesCommand, [this] {
    LoadPreferencesWindow();
    if (auto controller = preferencesWindow_()) controller->ShowWindow();
  });
  SetAction(kClearRecentsCommand, [] {
    if (auto application = DApp()) application->ClearRecentList();
  });
  // This command has an updater but no action, and without an action CanExecute would answer
  // false; the constant test keeps the menu enabled.
  SetCanExecute(kOpenRecentMenuCommand, [] { return true; });
  SetMenuItemUpdater(kOpenRecentMenuCommand, [this](std::shared_ptr<DMenuItemBase> item) { RebuildRecentMenu(item); });
}

void DAppController::RebuildRecentMenu(const std::shared_ptr<DMenuItemBase>& item) {
  if (!item) return;
  // The updater can run many times on the same item, so the old entries go first or the list would
  // grow with each run. With no recent files, just the separator and the clearing entry remain.
  item->ClearMenuItems();
  auto application = DApp();
  const std::vector<std::string> recent = application ? application->RecentList() : std::vector<std::string>();
  for (const auto& path : recent) {
    // The entry shows the file name alone; the full path travels under "Path", which tells apart
    // two files of the same name in different folders.
    if (auto entry = item->AddMenuItemWithTitle(DPath::Filename(path), kOpenRecentCommand))
      entry->SetStringForKeyPath("Path", path);
  }
  item->AddSeparator();
  item->AddMenuItemWithTitle(Localize("Clear Menu"), kClearRecentsCommand);
}

bool DAppController::InterpretCommandLine(const std::vector<std::string>& /*arguments*/,
                                          const std::shared_ptr<DXml>& tasks) {
  if (!tasks) return false;
  tasks->CreateChild(kActivateTag);
  return true;
}

void DAppController::PerformTasks(const std::shared_ptr<DXml>& document) {
  if (!document) return;
  // Both loops count up until a lookup returns null, so neither needs to know the number of
  // children.
  for (int i = 0;; ++i) {
    auto list = document->ChildByTag(kTasksTag, i);
    if (!list) break;
    for (int j = 0;; ++j) {
      auto task = list->ChildByIndex(j);
      if (!task) break;
      // Comments and text between the tasks are no tasks.
      if (task->IsElement()) PerformTask(task);
    }
  }
}

void DAppController::PerformTask(const std::shared_ptr<DXml>& task) {
  // Other tags are ignored here, so an override can handle its own and pass the rest on.
  if (!task || task->Tag() != kActivateTag) return;
  // Queued like every task, so it runs after the opens queued before it.
  PostTask([] {
    if (auto application = DApp()) application->Activate();
  });
}

bool DAppController::ProcessCommandLine(const std::vector<std::string>& /*arguments*/) { return true; }

bool DAppController::OpenFile(const std::string& path) {
  Log("ignoring request to open file: %s", path.c_str());
  return false;
}

std::shared_ptr<DDocument> DAppController::CreateDocument(const std::string& /*text*/) { return nullptr; }

std::shared_ptr<DPreferences> DAppController::CreatePreferences() { return DCreate<DPreferences>(); }

void DAppController::CreateInternalMenu(DXml& menu) {
  AddMenuItemXml(menu, "Editor", kShowEditorCommand);
  AddMenuItemXml(menu, "Property Changes", kShowPropertyChangesCommand);
  AddMenuItemXml(menu, "Show Perform Layout", kShowPerformLayoutCommand);
  AddMenuItemXml(menu, "Bindings", kShowBindingsCommand);
  AddMenuItemXml(menu, "Notifications", kShowNotificationsCommand);
}

std::shared_ptr<DWindowController> DAppController::CreatePreferencesController() {
  return DCreate<DPreferencesController>();
}

void DAppController::AddMenuItemXml(DXml& menu, const std::string& title, const std::string& command) {
  auto item = menu.CreateChild("MenuItem");
  if (!item) return;
  item->SetAttribute("Title", title);
  item->SetAttribute("Command", command);
}

bool DAppController::LoadPreferencesWindow() {
  // A held controller is reused, so repeated requests don't build a second window.
  if (preferencesWindow_()) return true;
  auto controller = CreatePreferencesController();
  if (controller) controller->LoadWindow();
  if (!controller || !controller->Window()) {
    // A controller without a window could never show anything; the next request tries again.
    if (!missingPreferencesWindowLogged_) {
      missingPreferencesWindowLogged_ = true;
      Log("no preferences window could be loaded");
    }
    return false;
  }
  preferencesWindow_ = controller;
  // The closure is kept by the controller's own closed_, so a strong pointer in it would keep the
  // controller alive.
  std::weak_ptr<DWindowController> weak = controller;
  controller->closed_.AddObserver(Sharable(), [this, weak] {
    // Clears the property only while it still holds the controller that closed, so a later
    // replacement is not dropped.
    if (preferencesWindow_() == weak.lock()) preferencesWindow_ = std::shared_ptr<DWindowController>();
  });
  return true;
}

std::shared_ptr<DXml> DAppController::FindMenuBarByName(const std::string& name) {
  auto resources = DAppRes();
  return resources ? resources->FindXmlByTagAndName("MenuBar", name) : nullptr;
}

// "2.10b..x" gives 2, 10, 0, 0: from_chars stops at the b, and the empty piece and the x yield an
// error code. "1." gives 1 and 0, as the text after the last dot counts as a piece even when
// empty.
std::vector<std::int32_t> DAppController::ParseVersion(const std::string& text) {
  std::vector<std::int32_t> pieces;
  if (text.empty()) return pieces;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    const size_t end = dot == std::string::npos ? text.size() : dot;
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + end, value);
    pieces.push_back(result.ec == std::errc() ? value : 0);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return pieces;
}

// Compares numbers, not text, so "1.9" against "1.10" gives -1. The first piece that differs
// decides.
int DAppController::CompareVersions(const std::string& a, const std::string& b) {
  const auto left = ParseVersion(a);
  const auto right = ParseVersion(b);
  const size_t length = std::max(left.size(), right.size());
  for (size_t i = 0; i < length; ++i) {
    const bool hasLeft = i < left.size();
    const bool hasRight = i < right.size();
    if (hasLeft && hasRight) {
      if (left[i] > right[i]) return 1;
      if (left[i] < right[i]) return -1;
    } else if (hasLeft) {
      // An extra zero decides nothing and the loop goes on: "1.0" against "1" gives 0, while
      // "1.0.3" against "1" gives 1 at the third piece.
      if (left[i] >= 1) return 1;
    } else if (hasRight) {
      if (right[i] > 0) return -1;
    }
  }
  return 0;
}

void DAppController::PostTask(std::function<void()> task) {
  if (!task) return;
  const bool wasEmpty = tasks_.empty();
  tasks_.push_back(std::move(task));
  // Only a push into an empty queue posts a drain. While the queue holds tasks, RunNextTask posts
  // the following drain after each one.
  if (wasEmpty) PostDrain();
}

void DAppController::PostTaskFirst(std::function<void()> task) {
  if (!task) return;
  const bool wasEmpty = tasks_.empty();
  // Two calls in a row run in reverse order: A, then B, leaves B at the front.
  tasks_.insert(tasks_.begin(), std::move(task));
  if (wasEmpty) PostDrain();
}

void DAppController::RunNextTask() {
  // A task that posts into the queue it has just emptied gets one drain from PostTask and one from
  // the guard below. A surplus drain that finds nothing ends here.
  if (tasks_.empty()) return;
  // Moved out and erased before the call, because the task may itself post tasks. That changes the
  // vector, which could move or destroy a callable still running inside it.
  std::function<void()> task = std::move(tasks_.front());
  tasks_.erase(tasks_.begin());
  // The next drain is posted even when the task throws, so that one failed task never stalls the queue.
  struct DrainAfterTask {
    DAppController* controller;
    ~DrainAfterTask() {
      if (!controller->tasks_.empty()) controller->PostDrain();
    }
  } drainAfterTask{this};
  task();
}

void DAppController::PostDrain() {
  // A drain that arrives after the controller is gone does nothing.
  std::weak_ptr<DAppController> weak = As<DAppController>();
  if (auto application = DApp()) {
    application->AsyncInvokeFunction([weak] {
      // The locked pointer also keeps the controller alive until the task and the guard after it
      // are done.
      if (auto controller = weak.lock()) controller->RunNextTask();
    });
  }
}

}  // namespace Zell
