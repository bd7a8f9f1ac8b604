#pragma once
// What the application framework needs of a menu item: its properties ("Title", "Command",
// "Enabled", "State", read and written by key) and its entries. The view toolkit's menu item derives
// from it; the framework sits below the toolkit and cannot name that class. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/object/DObject.h"

namespace Zell {

class DMenuItemBase : public DObject {
 public:
  static constexpr const char* kTitle = "Title";
  static constexpr const char* kCommand = "Command";
  static constexpr const char* kEnabled = "Enabled";
  static constexpr const char* kState = "State";
  // The title that makes an item a separator.
  static constexpr const char* kSeparatorTitle = "---";

  // Drops every entry of the submenu.
  virtual void ClearMenuItems() = 0;
  // Appends a new entry with the title and, when it is not empty, the command; returns it.
  virtual std::shared_ptr<DMenuItemBase> AddMenuItemWithTitle(const std::string& title, const std::string& command) = 0;
  virtual std::vector<std::shared_ptr<DMenuItemBase>> GetMenuItems() const = 0;

  void AddSeparator() { AddMenuItemWithTitle(kSeparatorTitle, std::string()); }
};

}  // namespace Zell
