#pragma once
// The task list a later instance hands over: a "Tasks" document with one "Open" element per
// existing path named on its command line, in argument order, and an "Activate" element last.
// One thread at a time per document.

#include <memory>
#include <string>
#include <vector>

#include "core/xml/DXml.h"

namespace Zell {

class DHandOverTasks {
 public:
  static constexpr const char* kTasks = "Tasks";
  static constexpr const char* kOpen = "Open";
  static constexpr const char* kActivate = "Activate";

  // A new document holding an empty "Tasks" element; returns that element.
  static std::shared_ptr<DXml> CreateTaskList();
  // One "Open" per argument that names an existing file or folder, as its absolute path; missing
  // ones are skipped.
  static void AddOpenTasks(DXml& tasks, const std::vector<std::string>& arguments);
  static void AddActivateTask(DXml& tasks);
  // The whole document of `tasks` as text, ready to send.
  static std::string Print(const DXml& tasks);

  struct Task {
    std::string tag;
    std::string value;
    bool operator==(const Task&) const = default;
  };
  // Every task of every "Tasks" element at the top of `document`, in document order.
  static std::vector<Task> Read(const DXml& document);
};

}  // namespace Zell
