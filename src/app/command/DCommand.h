#pragma once
// A command with its Qt face (DQtCmdRouter). The same class serves registered commands, which live
// in a controller's command group and carry the callables, and binding commands, which an element
// that names a command creates only for the Qt action it puts on itself. UI thread only.

#include <memory>
#include <string>

#include "app/command/DCommandXp.h"

class QAction;

namespace Zell {

class DQtCmdRouter;

class DCommand : public DCommandXp {
 public:
  DCommand();
  ~DCommand() override;

  // Records the name and creates the router for it; returns this command.
  std::shared_ptr<DCommand> InitWithCommand(const std::string& name) override;

  // The element whose firing the router reports as the source (held weakly); nothing before
  // InitWithCommand.
  void SetSource(std::shared_ptr<DObject> source);
  // The action elements carry. Qt's action is also what a window installs to route its key
  // gestures, so it stands for both the routed command and its binding. Null without a router or
  // without a Qt GUI application.
  QAction* GetRoutedCommand() const;
  QAction* GetBinding() const { return GetRoutedCommand(); }
  DQtCmdRouter* Router() const { return router_.get(); }

 private:
  std::unique_ptr<DQtCmdRouter> router_;
};

}  // namespace Zell
