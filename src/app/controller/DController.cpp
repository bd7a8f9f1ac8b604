/*
 * Resolves a command name by a depth-first search through a tree of controllers, and forwards
 * registrations to the one command group that each controller creates for itself. Registering on a
 * parent therefore has no visible effect for a name that a child already answers. The first match
 * ends the search, so among children the one added earlier wins.
 */
#include "app/controller/DController.h"

#include "core/util/SystemInfo.h"

namespace Zell {

DController::DController() : commandGroup_(DCreate<DCommandGroup>()) {}

DController::~DController() = default;

std::shared_ptr<DCommand> DController::FindCommand(std::string name) {
  // A copy: a child's lookup may add controllers to this one.
  const auto children = children_;
  for (const auto& child : children) {
    // AddChildController accepts a null pointer as it is, so the search has to skip it.
    if (!child) continue;
    if (auto command = child->FindCommand(name)) return command;
  }
  return commandGroup_->FindCommand(name);
}

void DController::AddChildController(std::shared_ptr<DController> child) { children_.push_back(std::move(child)); }

std::string DController::UniqueIdentifier() {
  if (uniqueIdentifier_.empty()) uniqueIdentifier_ = CreateUUID();
  return uniqueIdentifier_;
}

std::string DController::ScopedKey(const std::string& name) { return UniqueIdentifier() + ":" + name; }

void DController::SetAction(std::string name, DCommand::Action action) {
  commandGroup_->SetAction(name, std::move(action));
}

void DController::SetObjectAction(std::string name, DCommand::ObjectAction action) {
  commandGroup_->SetObjectAction(name, std::move(action));
}

void DController::SetCanExecute(std::string name, DCommand::CanExecuteTest test) {
  commandGroup_->SetCanExecute(name, std::move(test));
}

void DController::SetMenuItemUpdater(std::string name, DCommand::MenuItemUpdater updater) {
  commandGroup_->SetMenuItemUpdater(name, std::move(updater));
}

}  // namespace Zell
