#pragma once
// The base of the program's one application controller: it creates the preferences object, hears
// the application's start-up calls and runs queued tasks one per loop turn. The product derives its
// controller and hands it over through CreateAppController. UI thread only.

#include <functional>
#include <memory>
#include <vector>

#include "app/preferences/DPreferences.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"

namespace Zell {

class DAppController : public DObject {
 public:
  static constexpr const char* kPreferences = "Preferences";

  // Called once when the main loop has started; the first queued task runs right after it.
  virtual void ApplicationLaunched() {}
  // Called at the end of start-up, before the loop; the product loads its resources here.
  virtual void ApplicationInitialized() {}
  // A new preferences object, created and initialised.
  virtual std::shared_ptr<DPreferences> CreatePreferences();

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
