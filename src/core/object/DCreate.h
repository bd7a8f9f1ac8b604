#pragma once
// Creation and cast helpers used with every framework object.

#include <memory>

#include "core/object/DSharable.h"

namespace Zell {

// Creates the object inside its shared pointer and runs its second-phase Init, so that Init can
// already hand out owning pointers to the object.
template <typename T, typename... Args>
std::shared_ptr<T> DCreate(Args&&... args) {
  auto object = std::make_shared<T>(std::forward<Args>(args)...);
  object->Init();
  return object;
}

// Downcast with a run-time type test; empty for an empty pointer or an object of another class.
template <typename T>
std::shared_ptr<T> DCast(const std::shared_ptr<DSharable>& object) {
  return std::dynamic_pointer_cast<T>(object);
}
template <typename T, typename U>
std::shared_ptr<T> DCast(const std::shared_ptr<U>& object) {
  return std::dynamic_pointer_cast<T>(object);
}

}  // namespace Zell
