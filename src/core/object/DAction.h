#pragma once
// A named notification point declared as a member of an object (e.g. a view's "MouseDown").
// The action never outlives its owner, of which it is a member.

#include <functional>
#include <memory>
#include <string>

namespace Zell {

class DObject;
class DSharable;

class DAction {
 public:
  DAction(DObject* owner, const std::string& name) : owner_(owner), name_(name) {}

  void AddObserver(std::shared_ptr<DSharable> observer, std::function<void()> action);
  void RemoveObserver(std::shared_ptr<DSharable> observer);
  // Fires the action: the observers of its name, then the owner's observers of every key.
  void NotifyObservers();
  std::string Name() const { return name_; }

 private:
  DObject* owner_;
  std::string name_;
};

}  // namespace Zell
