/*
 * Builds the task document on the sending side and reads it back on the receiving one. Tasks
 * appear in the order of the Add calls, so AddActivateTask has to be called last to end the list.
 */
#include "app/singleinstance/DHandOverTasks.h"

#include <filesystem>
#include <system_error>

namespace Zell {

std::shared_ptr<DXml> DHandOverTasks::CreateTaskList() {
  auto document = DXml::Create("<Tasks></Tasks>");
  if (!document) return nullptr;
  return document->ChildByTag(kTasks);
}

void DHandOverTasks::AddOpenTasks(DXml& tasks, const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    if (argument.empty()) continue;
    std::error_code error;
    if (!std::filesystem::exists(argument, error) || error) continue;
    // Resolved against this process's current folder, which the receiving instance need not share.
    auto path = std::filesystem::absolute(argument, error);
    if (error) continue;
    // Normalising works on the text alone: "/a/b/../c" becomes "/a/c" without looking up links.
    tasks.CreateChild(kOpen)->SetValue(path.lexically_normal().string());
  }
}

void DHandOverTasks::AddActivateTask(DXml& tasks) { tasks.CreateChild(kActivate); }

std::string DHandOverTasks::Print(const DXml& tasks) {
  // Wraps the document node itself, so printing starts there and not at `tasks`.
  DXml document(tasks.GetDocument(), tasks.GetDocument().get());
  return document.Print();
}

std::vector<DHandOverTasks::Task> DHandOverTasks::Read(const DXml& document) {
  std::vector<Task> result;
  for (int i = 0;; ++i) {
    auto list = document.ChildByTag(kTasks, i);
    if (!list) break;
    for (int j = 0;; ++j) {
      auto child = list->ChildByIndex(j);
      if (!child) break;
      if (child->IsElement()) result.push_back({child->Tag(), child->Value()});
    }
  }
  return result;
}

}  // namespace Zell
