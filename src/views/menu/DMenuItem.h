#pragma once
// The Qt half of a menu item: a QAction that shows the item in its parent menu or the window's menu
// strip, and, once the item has entries, the QMenu that opens from it. Attached to a window, an item
// with a "Command" gets a binding command of its own: choosing the item performs the command
// through the application's responder chain, and its "Keys" become a shortcut of the window. Before
// a submenu shows, the owner's handler validates each of its entries. UI thread only.

#include <QAction>
#include <QPointer>

#include <memory>
#include <string>

#include "views/menu/DMenuItemXp.h"

// Declared only, so that the portable halves that make menu items compile without Qt Widgets.
class QMenu;

namespace Zell {

class DCommand;
class DWindow;

class DMenuItem : public DMenuItemXp {
 public:
  DMenuItem();
  ~DMenuItem() override;

  // Connects the action to this item (weakly).
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  // The base, then the entry's action goes into this item's menu and, when this item is attached,
  // the entry is attached to the same window.
  void AddMenuItem(std::shared_ptr<DMenuItem> item) override;
  // The base, then the menu is emptied.
  void ClearMenuItems() override;

  // Remembers the window and attaches the entries; with a platform window and a "Command", makes a
  // new binding command (replacing an earlier one and its shortcut) and binds "Keys" on the window.
  // An unreadable "Keys" text is logged and the item works without it. "ShownKeys" only shows its
  // key beside the title.
  void AttachToWindow(std::shared_ptr<DWindow> window);
  std::shared_ptr<DWindow> Window() const { return window_.lock(); }
  // A new popup menu (the caller owns it) with one plain entry for each entry of this item that has
  // a binding command, one level deep.
  QMenu* CreateContextMenu();
  // Validates every entry that is not a separator through the handler.
  void OnSubmenuOpened();

  std::shared_ptr<DCommand> GetCommand() const { return binding_; }
  bool IsSeparator() const { return separator_; }
  // The action that stands for the item in its parent menu; null without a Qt GUI application.
  QAction* PlatformMenuItem() const { return action_.data(); }
  // The submenu, made with the first entry; null before.
  QMenu* Menu() const;

 private:
  QMenu* EnsureMenu();
  // The title with the gesture text after a tab, where menus show it.
  void UpdateText();
  void UpdateEnabled();

  QPointer<QAction> action_;
  QPointer<QMenu> menu_;
  std::weak_ptr<DWindow> window_;
  std::shared_ptr<DCommand> binding_;
  QString gestureText_;
  bool separator_ = false;
};

}  // namespace Zell
