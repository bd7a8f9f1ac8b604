/*
 * Forwards observer calls and notifications to the owning object under the action's name, so the
 * owner keeps the observers; without an owner nothing happens.
 */
#include "core/object/DAction.h"

#include "core/object/DObject.h"

namespace Zell {

void DAction::AddObserver(std::shared_ptr<DSharable> observer, std::function<void()> action) {
  if (owner_) owner_->AddObserver(std::move(observer), name_, std::move(action));
}

void DAction::RemoveObserver(std::shared_ptr<DSharable> observer) {
  if (owner_) owner_->RemoveObserver(std::move(observer), name_);
}

void DAction::NotifyObservers() {
  if (owner_) owner_->NotifyObservers(name_);
}

}  // namespace Zell
