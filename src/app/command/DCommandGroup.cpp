/*
 * Keeps commands by name; the setters share FindOrCreate, so they can be called in any order and
 * each fills in its part of the same command.
 */
#include "app/command/DCommandGroup.h"

namespace Zell {

std::shared_ptr<DCommand> DCommandGroup::FindCommand(const std::string& name) const {
  auto found = commands_.find(name);
  return found == commands_.end() ? nullptr : found->second;
}

std::shared_ptr<DCommand> DCommandGroup::FindOrCreate(const std::string& name) {
  // The reference is to the map's own slot, so a new command is stored by the assignment below. An
  // existing one is kept, and pointers handed out earlier see later changes.
  auto& entry = commands_[name];
  if (!entry) entry = std::make_shared<DCommand>()->InitWithCommand(name);
  return entry;
}

void DCommandGroup::SetAction(const std::string& name, DCommand::Action action) {
  FindOrCreate(name)->SetAction(std::move(action));
}

void DCommandGroup::SetObjectAction(const std::string& name, DCommand::ObjectAction action) {
  FindOrCreate(name)->SetObjectAction(std::move(action));
}

void DCommandGroup::SetCanExecute(const std::string& name, DCommand::CanExecuteTest test) {
  FindOrCreate(name)->SetCanExecute(std::move(test));
}

void DCommandGroup::SetMenuItemUpdater(const std::string& name, DCommand::MenuItemUpdater updater) {
  FindOrCreate(name)->SetMenuItemUpdater(std::move(updater));
}

}  // namespace Zell
