#include "app/controller/DAppController.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"

namespace Zell {

std::shared_ptr<DPreferences> DAppController::CreatePreferences() { return DCreate<DPreferences>(); }

bool DAppController::InterpretCommandLine(const std::vector<std::string>& /*arguments*/,
                                          const std::shared_ptr<DXml>& tasks) {
  if (!tasks) return false;
  tasks->CreateChild(kActivateTag);
  return true;
}

void DAppController::PerformTasks(const std::shared_ptr<DXml>& document) {
  if (!document) return;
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
  if (!task || task->Tag() != kActivateTag) return;
  // Queued like every task, so it runs after the opens queued before it.
  PostTask([] { DApp()->Activate(); });
}

bool DAppController::ProcessCommandLine(const std::vector<std::string>& /*arguments*/) { return true; }

void DAppController::PostTask(std::function<void()> task) {
  if (!task) return;
  const bool wasEmpty = tasks_.empty();
  tasks_.push_back(std::move(task));
  if (wasEmpty) PostDrain();
}

void DAppController::PostTaskFirst(std::function<void()> task) {
  if (!task) return;
  const bool wasEmpty = tasks_.empty();
  tasks_.insert(tasks_.begin(), std::move(task));
  if (wasEmpty) PostDrain();
}

void DAppController::RunNextTask() {
  if (tasks_.empty()) return;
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
  DApp()->AsyncInvokeFunction([weak] {
    if (auto controller = weak.lock()) controller->RunNextTask();
  });
}

}  // namespace Zell
