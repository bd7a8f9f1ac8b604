/*
 * Menus and window may arrive in either order: setting the window attaches the menus present, and
 * later ones attach on being added.
 */
#include "views/menu/DMenuBar.h"

#include "views/menu/DMenuItem.h"
#include "views/window/DWindow.h"

namespace Zell {

void DMenuBar::AddMenu(std::shared_ptr<DMenuItem> menu) {
  DMenuBarXp::AddMenu(menu);
  if (!menu) return;
  if (auto window = GetWindow()) menu->AttachToWindow(window);
}

void DMenuBar::AttachToWindow(std::shared_ptr<DWindow> window) {
  window_ = window;
  for (const auto& menu : Menus()) menu->AttachToWindow(window);
}

}  // namespace Zell
