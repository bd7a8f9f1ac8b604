#include "app/command/DCommandXp.h"

#include "app/command/DCommand.h"
#include "app/command/DMenuItemBase.h"

namespace Zell {

std::shared_ptr<DCommand> DCommandXp::InitWithCommand(const std::string& name) {
  Init();
  name_ = name;
  return std::dynamic_pointer_cast<DCommand>(Sharable());
}

bool DCommandXp::CanExecute() const {
  if (canExecute_) return canExecute_();
  return static_cast<bool>(action_) || static_cast<bool>(objectAction_);
}

bool DCommandXp::Execute(std::shared_ptr<DObject> source) const {
  // Copies: the callable may replace itself (or drop the last owner of the command) while it runs.
  if (action_) {
    Action action = action_;
    action();
    return true;
  }
  if (objectAction_) {
    ObjectAction action = objectAction_;
    action(std::move(source));
    return true;
  }
  return false;
}

bool DCommandXp::UpdateMenuItem(std::shared_ptr<DMenuItemBase> item) const {
  if (!menuItemUpdater_) return false;
  MenuItemUpdater updater = menuItemUpdater_;
  updater(std::move(item));
  return true;
}

}  // namespace Zell
