#pragma once
// The holder of a process-wide object made on first use: created inside a shared pointer,
// registered with the singleton manager (which keeps it until the run loop has ended), then
// initialised. The holder keeps only a weak reference, so once the manager has released the object
// Instance gives none. Kept as a function-local static by the accessor. UI thread only.

#include <memory>

#include "core/util/DSingletonManager.h"

namespace Zell {

template <typename T>
class DSingleton {
 public:
  std::shared_ptr<T> Instance() {
    if (!created_) {
      created_ = true;
      auto object = std::make_shared<T>();
      instance_ = object;
      DSingletonManager::Register(object);
      object->Init();
    }
    return instance_.lock();
  }

 private:
  std::weak_ptr<T> instance_;
  bool created_ = false;
};

}  // namespace Zell
