#pragma once
// The split bar ("SplitBarView" in a view template), placed between the two panes of a view with a
// split layout: dragging it moves the divider. It shows the north-south resize cursor in a vertical
// parent and the east-west one otherwise, and may be drawn from an image set. UI thread only.

#include <memory>
#include <string>

#include "views/controls/DSplitBarViewXp.h"

namespace Zell {

class DSysSplitBarView;

class DSplitBarView : public DSplitBarViewXp {
 public:
  DSplitBarView();
  ~DSplitBarView() override;

  // The portable Init, then the widget with its link back to this bar.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;

  DSysSplitBarView* Widget() const { return bar_; }

 private:
  // The cursor of the parent's direction; none changes without a parent.
  void ApplyResizeCursor();
  // The set's up picture as background and its fixed size as the bar's; nothing for an unknown set.
  void SetImage(const std::string& name);

  // Owned by the view's element slot.
  DSysSplitBarView* bar_ = nullptr;
};

}  // namespace Zell
