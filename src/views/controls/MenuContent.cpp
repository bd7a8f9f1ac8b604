#include "views/controls/MenuContent.h"

#include "core/object/DCreate.h"
#include "core/xml/DXml.h"
#include "views/menu/DMenuItem.h"

namespace Zell {

bool ReadMenuContent(const std::shared_ptr<DXml>& element, DObjectVector& items) {
  auto menuElement = element ? element->ChildByTag("Menu") : nullptr;
  if (!menuElement) return false;
  auto menu = DCreate<DMenuItem>();
  menu->Deserialize(menuElement);
  items.assign(menu->MenuItems().begin(), menu->MenuItems().end());
  // The entries outlive the menu that read them; they are plain items of the control now.
  menu->ClearMenuItems();
  return true;
}

}  // namespace Zell
