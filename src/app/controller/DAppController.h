#pragma once
// The base of the program's one application controller: it creates the preferences object, hears
// the application's start-up calls and runs queued tasks one per loop turn. The product derives its
// controller and hands it over through CreateAppController. UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/preferences/DPreferences.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/xml/DXml.h"

namespace Zell {

class DAppController : public DObject {
 public:
  static constexpr const char* kPreferences = "Preferences";
  // Task tags of the command-line and hand-over task documents.
  static constexpr const char* kTasksTag = "Tasks";
  static constexpr const char* kActivateTag = "Activate";

  // Called once when the main loop has started; the first queued task runs right after it.
  virtual void ApplicationLaunched() {}
  // Called at the end of start-up, before the loop; the product loads its resources here.
  virtual void ApplicationInitialized() {}
  // A new preferences object, created and initialised.
  virtual std::shared_ptr<DPreferences> CreatePreferences();

  // A later instance: adds what its command line asks of the first instance to `tasks` (a "Tasks"
  // element). The base appends "Activate" and returns true; products add their tasks first.
  virtual bool InterpretCommandLine(const std::vector<std::string>& arguments, const std::shared_ptr<DXml>& tasks);
  // The first instance: every task of every "Tasks" element of `document`, in document order.
  virtual void PerformTasks(const std::shared_ptr<DXml>& document);
  // One task element; the base queues "Activate" and ignores other tags.
  virtual void PerformTask(const std::shared_ptr<DXml>& task);
  // The first instance's own command line; false ends the program. The base does nothing.
  virtual bool ProcessCommandLine(const std::vector<std::string>& arguments);

  // Appends a task, or puts it in front of the queue. A task runs in a later loop turn, one task
  // per turn, so other posted work interleaves between tasks.
  void PostTask(std::function<void()> task);
  void PostTaskFirst(std::function<void()> task);
  // Runs the first queued task, if any; posts the next drain while tasks remain.
  void RunNextTask();
  size_t TaskCount() const { return tasks_.size(); }

  // The preferences object; set by the application during start-up.
  DPropertyObjectT_Weak<DPreferences> preferences_{this, kPreferences};

 private:
  void PostDrain();

  std::vector<std::function<void()>> tasks_;  // in run order
};

}  // namespace Zell
