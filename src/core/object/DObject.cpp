#include "core/object/DObject.h"

#include <algorithm>

#include "core/object/DTypeName.h"

namespace Zell {

DObject::DObject() = default;

DObject::~DObject() = default;

void DObject::Init() { DObservable::Init(); }

void DObject::ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                                 const std::string& key) {
  DObservable::ChangeNotification(sender, observed, key);
}

std::string DObject::DebugName() const { return DebugNameOf(this); }

std::string DObject::DebugNameOf(const DObject* object) {
  if (!object) return {};
  return ShortTypeName(typeid(*object));
}

void DObject::AddChild(std::shared_ptr<DObject> child, int index) {
  if (!child) return;
  child->parent_ = std::static_pointer_cast<DObject>(Sharable());
  const int count = static_cast<int>(children_.size());
  if (index == -1 || index > count) {
    children_.push_back(std::move(child));
  } else if (index <= 0) {
    children_.insert(children_.begin(), std::move(child));
  } else {
    children_.insert(children_.begin() + index, std::move(child));
  }
}

void DObject::RemoveChild(std::shared_ptr<DObject> child) {
  std::erase_if(children_, [&](const std::shared_ptr<DObject>& element) { return element.get() == child.get(); });
}

void DObject::NotifyObservers(const std::string& key) { Notify(Sharable(), key); }

}  // namespace Zell
