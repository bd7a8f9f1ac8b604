#pragma once
// One named command: up to four callables that controllers register under the name (an action, an
// action that receives the command's source, an enable test and a menu-item updater). The name alone
// connects the elements that fire a command with the code that implements it. UI thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/object/DSharable.h"

namespace Zell {

class DCommand;
class DMenuItemBase;
class DObject;

class DCommandXp : public DSharable {
 public:
  using Action = std::function<void()>;
  using ObjectAction = std::function<void(std::shared_ptr<DObject>)>;
  using CanExecuteTest = std::function<bool()>;
  using MenuItemUpdater = std::function<void(std::shared_ptr<DMenuItemBase>)>;

  // Init, then records the name. The platform half adds its Qt face and returns the command.
  virtual std::shared_ptr<DCommand> InitWithCommand(const std::string& name);

  const std::string& Name() const { return name_; }

  // Each replaces the earlier callable of its kind; the other kinds stay.
  void SetAction(Action action) { action_ = std::move(action); }
  void SetObjectAction(ObjectAction action) { objectAction_ = std::move(action); }
  void SetCanExecute(CanExecuteTest test) { canExecute_ = std::move(test); }
  void SetMenuItemUpdater(MenuItemUpdater updater) { menuItemUpdater_ = std::move(updater); }

  // The enable test when one is set; otherwise whether an action of either kind is set.
  bool CanExecute() const;
  // Runs the action (without the source) or else the object action (with it); false when neither is
  // set. The enable test is not consulted: callers ask it before.
  bool Execute(std::shared_ptr<DObject> source) const;
  // Lets the updater adjust the item; false (item unchanged) without an updater.
  bool UpdateMenuItem(std::shared_ptr<DMenuItemBase> item) const;

 private:
  std::string name_;
  Action action_;
  ObjectAction objectAction_;
  CanExecuteTest canExecute_;
  MenuItemUpdater menuItemUpdater_;
};

}  // namespace Zell
