#pragma once
// The Qt half of a menu bar: attached to its window, every item with a "Command" has its binding
// and its keys there; a menu added later is attached at once. The window shows the menus in its
// menu strip. UI thread only.

#include <memory>

#include "views/menu/DMenuBarXp.h"

namespace Zell {

class DWindow;

class DMenuBar : public DMenuBarXp {
 public:
  // The base, then the menu is attached to the bar's window when it still exists.
  void AddMenu(std::shared_ptr<DMenuItem> menu) override;
  // Remembers the window (weakly) and attaches every menu to it, in order.
  void AttachToWindow(std::shared_ptr<DWindow> window);
  std::shared_ptr<DWindow> GetWindow() const { return window_.lock(); }

 private:
  std::weak_ptr<DWindow> window_;
};

}  // namespace Zell
