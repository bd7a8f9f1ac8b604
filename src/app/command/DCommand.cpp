/*
 * Ties a command to the router that owns its Qt action; until InitWithCommand creates one, there
 * is no action.
 */
#include "app/command/DCommand.h"

#include "app/command/DQtCmdRouter.h"

namespace Zell {

DCommand::DCommand() = default;

DCommand::~DCommand() = default;

std::shared_ptr<DCommand> DCommand::InitWithCommand(const std::string& name) {
  DCommandXp::InitWithCommand(name);
  // A repeated call replaces the router, so a source set earlier must be set again.
  router_ = std::make_unique<DQtCmdRouter>(name);
  return std::dynamic_pointer_cast<DCommand>(Sharable());
}

void DCommand::SetSource(std::shared_ptr<DObject> source) {
  if (router_) router_->SetSource(std::move(source));
}

QAction* DCommand::GetRoutedCommand() const { return router_ ? router_->Action() : nullptr; }

}  // namespace Zell
