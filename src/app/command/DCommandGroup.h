#pragma once
// A controller's table of commands by name: one command per name, created by whichever setter
// names it first and never removed. UI thread only.

#include <map>
#include <memory>
#include <string>

#include "app/command/DCommand.h"
#include "core/object/DSharable.h"

namespace Zell {

class DCommandGroup : public DSharable {
 public:
  // The command registered under the name, or empty. Looking a name up never adds an entry, so
  // HasCommand keeps meaning "registered".
  std::shared_ptr<DCommand> FindCommand(const std::string& name) const;
  // 1 when a command is registered under the name, else 0.
  size_t HasCommand(const std::string& name) const { return commands_.count(name); }
  size_t Count() const { return commands_.size(); }

  void SetAction(const std::string& name, DCommand::Action action);
  void SetObjectAction(const std::string& name, DCommand::ObjectAction action);
  void SetCanExecute(const std::string& name, DCommand::CanExecuteTest test);
  void SetMenuItemUpdater(const std::string& name, DCommand::MenuItemUpdater updater);

 private:
  std::shared_ptr<DCommand> FindOrCreate(const std::string& name);

  std::map<std::string, std::shared_ptr<DCommand>> commands_;
};

}  // namespace Zell
