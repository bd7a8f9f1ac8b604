#pragma once
// The Qt face of a command: a QAction named after the command that elements (menu entries, key
// bindings of a window) carry. When it fires, the router asks the application for the command of
// that name along the responder chain and lets it decide and run. Qt does not ask actions again
// whether they may run, so the router checks just before it performs, and menus call CanExecute
// on their entries when they are about to show. UI thread only.

#include <QAction>
#include <QPointer>

#include <memory>
#include <string>

namespace Zell {

class DObject;

class DQtCmdRouter {
 public:
  // Creates the action; without a Qt GUI application (which QAction needs) the router has none.
  explicit DQtCmdRouter(const std::string& command);
  // Deletes the action unless an element has taken it over as its parent; then it lives and routes
  // as long as that element.
  ~DQtCmdRouter();
  DQtCmdRouter(const DQtCmdRouter&) = delete;
  DQtCmdRouter& operator=(const DQtCmdRouter&) = delete;

  // The element that fires the command, held weakly; an object action receives it.
  void SetSource(std::shared_ptr<DObject> source);
  // Whether the application can perform the command now; also enables or disables the action.
  bool CanExecute();
  // Performs the command with the live source, else with the application object as source; nothing
  // runs when the command cannot execute at this moment. The result is whether something ran.
  bool TriggerCommand();

  QAction* Action() const { return action_.data(); }
  const std::string& CommandString() const { return state_->command; }

 private:
  struct State {
    std::string command;
    std::weak_ptr<DObject> source;
  };
  static bool Trigger(const State& state);

  std::shared_ptr<State> state_;
  QPointer<QAction> action_;
};

}  // namespace Zell
