#pragma once
// The portable half of a menu item: its properties, its entries (an item with entries is a submenu)
// and the action handler that its owner (a menu bar or a button) installs on the whole tree, through
// which the entries are validated before they show. Read from "MenuItem" elements, whose nested
// "MenuItem" elements are the entries, or built by code. UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command/DMenuItemBase.h"
#include "core/properties/DPropertyT.h"

namespace Zell {

class DMenuItem;

class DMenuItemXp : public DMenuItemBase {
 public:
  enum Action : int { Validate = 0, Perform = 1 };
  using ActionHandler = std::function<void(std::shared_ptr<DMenuItem>, Action)>;

  static constexpr const char* kName = "Name";
  static constexpr const char* kKeys = "Keys";
  static constexpr const char* kShownKeys = "ShownKeys";
  static constexpr const char* kBold = "Bold";
  static constexpr const char* kStateIconName = "StateIconName";
  static constexpr const char* kFilepath = "Filepath";
  static constexpr const char* kJustification = "Justification";
  static constexpr const char* kTooltip = "Tooltip";
  static constexpr const char* kMenuItemTag = "MenuItem";

  DMenuItemXp();
  ~DMenuItemXp() override;

  static const char* StaticType() { return "MenuItem"; }
  std::string Type() const override { return StaticType(); }

  // Entries are read by Deserialize, not made into child objects.
  bool AllowsChildren() const override { return false; }
  // The attributes, then one entry for each "MenuItem" child element, in document order.
  bool Deserialize(std::shared_ptr<DXml> element) override;

  // Stores the handler on this item and its whole subtree.
  virtual void SetActionHandler(ActionHandler handler);
  // Gives the entry this item's handler, makes this item its parent and appends it.
  virtual void AddMenuItem(std::shared_ptr<DMenuItem> item);
  // Each entry loses its parent and its handler; the list is emptied.
  void ClearMenuItems() override;
  std::shared_ptr<DMenuItemBase> AddMenuItemWithTitle(const std::string& title, const std::string& command) override;
  std::vector<std::shared_ptr<DMenuItemBase>> GetMenuItems() const override;

  // The entries in menu order.
  const std::vector<std::shared_ptr<DMenuItem>>& MenuItems() const { return children_; }
  std::shared_ptr<DMenuItem> ParentItem() const { return parent_.lock(); }
  const ActionHandler& Handler() const { return handler_; }

  DPropertyT<std::string> name_{this, kName};
  DPropertyT<std::string> title_{this, kTitle};
  DPropertyT<std::string> command_{this, kCommand};
  DPropertyT<std::string> keys_{this, kKeys};
  // A key shown beside the title without becoming a shortcut: one that a window's key tracker
  // answers (Space, the arrows), which a shortcut would take from it. Shown only without "Keys".
  DPropertyT<std::string> shownKeys_{this, kShownKeys};
  DPropertyT<bool> enabled_{this, kEnabled, true};
  // Any non-zero value shows the item checked.
  DPropertyT<int> state_{this, kState};
  DPropertyT<int> bold_{this, kBold};
  DPropertyT<std::string> stateIconName_{this, kStateIconName};
  DPropertyT<std::string> filepath_{this, kFilepath};
  DPropertyT<std::string> justification_{this, kJustification};
  DPropertyT<std::string> tooltip_{this, kTooltip};

 private:
  std::weak_ptr<DMenuItem> parent_;
  std::vector<std::shared_ptr<DMenuItem>> children_;
  ActionHandler handler_;
};

}  // namespace Zell
