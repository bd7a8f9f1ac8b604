/*
 * Ties a command name to a QAction and sends both ways of firing it, the action's triggered signal
 * and TriggerCommand, through one static function. That function needs only the shared state, not
 * the router. The application is looked up anew on each check and each run, so a router made
 * before the application exists works once it does.
 */
#include "app/command/DQtCmdRouter.h"

#include <QAction>
#include <QGuiApplication>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/application/QStringConversion.h"

namespace Zell {

DQtCmdRouter::DQtCmdRouter(const std::string& command) : state_(std::make_shared<State>()) {
  state_->command = command;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  action_ = new QAction(ToQString(command));
  action_->setObjectName(ToQString(command));
  // The connection holds the state, not the router: an element that keeps the action keeps routing.
  std::shared_ptr<State> state = state_;
  QObject::connect(action_.data(), &QAction::triggered, action_.data(), [state] { Trigger(*state); });
}

DQtCmdRouter::~DQtCmdRouter() {
  // The QPointer turns null when a parent deletes the action first, so it is not deleted twice.
  if (action_ && action_->parent() == nullptr) delete action_.data();
}

void DQtCmdRouter::SetSource(std::shared_ptr<DObject> source) { state_->source = source; }

bool DQtCmdRouter::CanExecute() {
  auto application = DApp();
  const bool can = application && application->CanPerformCommand(state_->command);
  if (action_) action_->setEnabled(can);
  return can;
}

bool DQtCmdRouter::TriggerCommand() { return Trigger(*state_); }

bool DQtCmdRouter::Trigger(const State& state) {
  auto application = DApp();
  if (!application) return false;
  if (!application->CanPerformCommand(state.command)) return false;
  std::shared_ptr<DObject> source = state.source.lock();
  if (!source) source = application;
  return application->PerformCommand(source, state.command);
}

}  // namespace Zell
