#pragma once
// The weak link from a Qt object (a widget's event proxy) to the framework object that owns it: Qt
// objects never own framework objects, they lock the link before every call and do nothing once
// the owner has gone. Disposing twice is harmless. UI thread only.

#include <memory>

namespace Zell {

template <typename T>
class DManagedWPtr {
 public:
  DManagedWPtr() = default;
  ~DManagedWPtr() { Dispose(); }
  DManagedWPtr(const DManagedWPtr&) = delete;
  DManagedWPtr& operator=(const DManagedWPtr&) = delete;

  // An empty argument leaves the holder empty.
  void SetTo(std::shared_ptr<T> object) {
    Dispose();
    if (object) weak_ = object;
  }
  DManagedWPtr& operator=(std::shared_ptr<T> object) {
    SetTo(std::move(object));
    return *this;
  }
  // Empty when the holder is empty or the object is gone.
  std::shared_ptr<T> Lock() const { return weak_.lock(); }
  void Dispose() { weak_.reset(); }

 private:
  std::weak_ptr<T> weak_;
};

}  // namespace Zell
