#include "app/controller/DAppController.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"

namespace Zell {

std::shared_ptr<DPreferences> DAppController::CreatePreferences() { return DCreate<DPreferences>(); }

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
