#pragma once
// The base of every object that answers named commands: window controllers, documents, dialog
// controllers and the application controller. Each owns one command group and may hold child
// controllers whose commands win over its own. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/command/DCommandGroup.h"
#include "core/object/DObject.h"

namespace Zell {

class DController : public DObject {
 public:
  DController();
  ~DController() override;

  // The children first, in the order they were added (through this same operation, so their
  // overrides apply), then the own group; empty when nobody has the name.
  virtual std::shared_ptr<DCommand> FindCommand(std::string name);

  std::shared_ptr<DCommandGroup> CommandGroup() const { return commandGroup_; }
  // Appends without checks; children are never removed.
  void AddChildController(std::shared_ptr<DController> child);
  const std::vector<std::shared_ptr<DController>>& ChildControllers() const { return children_; }

  // A random identifier made on the first call and kept for the controller's life.
  std::string UniqueIdentifier();
  // The identifier, ":" and the name: the key of this controller's own deferred work, so that two
  // controllers using one name never suppress each other's.
  std::string ScopedKey(const std::string& name);

  void SetAction(std::string name, DCommand::Action action);
  void SetObjectAction(std::string name, DCommand::ObjectAction action);
  void SetCanExecute(std::string name, DCommand::CanExecuteTest test);
  void SetMenuItemUpdater(std::string name, DCommand::MenuItemUpdater updater);

 private:
  std::shared_ptr<DCommandGroup> commandGroup_;
  std::vector<std::shared_ptr<DController>> children_;
  std::string uniqueIdentifier_;
};

}  // namespace Zell
