/*
 * Collects top-level menus from XML or from direct calls, gives each the same action handler and
 * finds entries by command. Loading from XML and adding several at once both go through the
 * virtual AddMenu, so an override sees each menu.
 */
#include "views/menu/DMenuBarXp.h"

#include <functional>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/xml/DXml.h"
#include "views/menu/DMenuItem.h"

namespace Zell {
namespace {

// Depth first, testing an entry before those below it, so the first match wins when a command
// occurs twice.
std::shared_ptr<DMenuItem> FindBelow(const DMenuItem& item, const std::string& command) {
  for (const auto& entry : item.MenuItems()) {
    if (entry->command_() == command) return entry;
    if (auto found = FindBelow(*entry, command)) return found;
  }
  return nullptr;
}

}  // namespace

DMenuBarXp::DMenuBarXp() = default;

DMenuBarXp::~DMenuBarXp() = default;

bool DMenuBarXp::Deserialize(std::shared_ptr<DXml> element) {
  if (!DObject::Deserialize(element)) return false;
  if (!element) return true;
  for (int index = 0;; ++index) {
    auto child = element->ChildByIndex(index);
    if (!child) break;
    if (child->Tag() != DMenuItemXp::kMenuItemTag) continue;
    auto menu = DCreate<DMenuItem>();
    // A menu that fails to load is left out without failing the bar.
    if (menu->Deserialize(child)) AddMenu(menu);
  }
  return true;
}

void DMenuBarXp::AddMenu(std::shared_ptr<DMenuItem> menu) {
  if (!menu) return;
  // The handler uses nothing of the bar, so the items never keep it alive.
  menu->SetActionHandler(&DMenuBarXp::PerformMenuItemCommand);
  menus_.push_back(std::move(menu));
}

void DMenuBarXp::AddMenus(std::vector<std::shared_ptr<DMenuItem>> menus) {
  for (auto& menu : menus) AddMenu(std::move(menu));
}

// Compares only the entries below the top-level menus, not the commands of those menus themselves.
std::shared_ptr<DMenuItem> DMenuBarXp::FindMenuItemByCommand(const std::string& command) const {
  for (const auto& menu : menus_) {
    if (auto found = FindBelow(*menu, command)) return found;
  }
  return nullptr;
}

void DMenuBarXp::PerformMenuItemCommand(std::shared_ptr<DMenuItem> item, DMenuItemXp::Action action) {
  // Without an application the action is dropped.
  auto application = DAppIfCreated();
  if (!item || !application) return;
  if (action == DMenuItemXp::Validate) {
    application->ValidateMenuItem(item);
  } else if (action == DMenuItemXp::Perform) {
    application->PerformCommand(item, item->command_());
  }
}

}  // namespace Zell
