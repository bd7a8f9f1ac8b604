#pragma once
// The process-wide stack of open animation groups and the changes recorded in each. A view asks it
// before it applies a frame or visibility change to its widget: with a group open the change is
// recorded and played when the group closes; without one, animations still holding the widget's
// values are stopped so that the direct change shows. A fade to invisible ends with the widget
// hidden, so that a faded-out view takes no clicks or focus. UI thread only.

#include <memory>
#include <vector>

#include "core/values/DRect.h"

namespace Zell {

class DAnimationGroup;
class DBaseView;

class DAnimationStack {
 public:
  struct Entry {
    std::shared_ptr<DBaseView> view;
    DRect frame;  // zero for a visibility change
    bool visible = false;
    char kind = 'r';  // 'r' frame, 'v' visibility
  };
  struct GroupHolder {
    DAnimationGroup* group = nullptr;
    std::vector<Entry> entries;
  };

  DAnimationStack() = delete;

  // True when the change was recorded in the innermost open group.
  static bool AddFrame(std::shared_ptr<DBaseView> view, const DRect& frame);
  static bool AddVisibility(std::shared_ptr<DBaseView> view, bool visible);
  // Plays the innermost group's entries; they stay in the group until it is popped.
  static void Execute();
  static void Push(DAnimationGroup* group);
  static void Pop();
  static size_t OpenGroups();

 private:
  static std::vector<GroupHolder>& Groups();
};

}  // namespace Zell
