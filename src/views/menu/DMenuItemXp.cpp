#include "views/menu/DMenuItemXp.h"

#include "core/xml/DXml.h"
#include "views/menu/DMenuItem.h"

namespace Zell {

DMenuItemXp::DMenuItemXp() = default;

DMenuItemXp::~DMenuItemXp() = default;

bool DMenuItemXp::Deserialize(std::shared_ptr<DXml> element) {
  DMenuItemBase::Deserialize(element);
  if (!element) return true;
  for (int index = 0;; ++index) {
    auto child = element->ChildByIndex(index);
    if (!child) break;
    if (child->Tag() != kMenuItemTag) continue;
    auto item = DCreate<DMenuItem>();
    if (item->Deserialize(child)) AddMenuItem(item);
  }
  return true;
}

void DMenuItemXp::SetActionHandler(ActionHandler handler) {
  handler_ = handler;
  for (const auto& child : children_) child->SetActionHandler(handler);
}

void DMenuItemXp::AddMenuItem(std::shared_ptr<DMenuItem> item) {
  if (!item) return;
  item->SetActionHandler(handler_);
  item->parent_ = As<DMenuItem>();
  children_.push_back(std::move(item));
}

void DMenuItemXp::ClearMenuItems() {
  for (const auto& child : children_) {
    child->parent_.reset();
    child->SetActionHandler(nullptr);
  }
  children_.clear();
}

std::shared_ptr<DMenuItemBase> DMenuItemXp::AddMenuItemWithTitle(const std::string& title, const std::string& command) {
  auto item = DCreate<DMenuItem>();
  item->title_ = title;
  if (!command.empty()) item->command_ = command;
  AddMenuItem(item);
  return item;
}

std::vector<std::shared_ptr<DMenuItemBase>> DMenuItemXp::GetMenuItems() const {
  return std::vector<std::shared_ptr<DMenuItemBase>>(children_.begin(), children_.end());
}

}  // namespace Zell
