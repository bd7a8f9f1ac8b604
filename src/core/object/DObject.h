#pragma once
// The base of every model, controller and view: a shared, observable object holding named, typed
// properties, a weak link to its parent and a list of owned children. User-interface thread only.

#include <forward_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/object/DCreate.h"
#include "core/object/DObservable.h"

namespace Zell {


class DObject : public DObservable {
 public:
  DObject();
  ~DObject() override;

  static const char* StaticType() { return "Object"; }

  void Init() override;
  void ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                          const std::string& key) override;
  std::string DebugName() const override;
  virtual std::string Type() const { return StaticType(); }

  virtual bool AllowsChildren() const { return true; }
  // Inserts the child at the index: -1 or past the end appends, 0 or less inserts at the front.
  // A null child is refused.
  virtual void AddChild(std::shared_ptr<DObject> child, int index);
  // Removes every occurrence of the object; its parent link is left as it was.
  virtual void RemoveChild(std::shared_ptr<DObject> child);
  virtual std::shared_ptr<DObject> Parent() const { return parent_.lock(); }
  virtual std::vector<std::shared_ptr<DObject>> ChildObjects() const { return children_; }

  // Notifies the observers of the key, then those of the empty key, with this object as sender.
  void NotifyObservers(const std::string& key);

  template <typename T>
  std::shared_ptr<T> As() {
    return DCast<T>(Sharable());
  }

  // The class name without its namespaces.
  static std::string DebugNameOf(const DObject* object);

 protected:
  std::weak_ptr<DObject> parent_;
  std::vector<std::shared_ptr<DObject>> children_;
};

}  // namespace Zell
