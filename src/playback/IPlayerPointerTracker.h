#pragma once
// What the player needs of the shell's pointer tracker in full screen: attach it to the video view,
// follow the pointer there, and ask whether the pointer rests on a view. The shell implements it; the
// player creates one through its factory hook. UI thread only.

#include <functional>
#include <memory>

namespace Zell {
class DObject;
}

namespace Tavrel {

class IPlayerPointerTracker {
 public:
  virtual ~IPlayerPointerTracker() = default;

  // The callback runs on every pointer movement over the attached view.
  virtual void SetMovedCallback(std::function<void()> moved) = 0;
  virtual bool IsAttached() const = 0;
  virtual void AttachToView(std::shared_ptr<Zell::DObject> view) = 0;
  virtual void BeginMouseTracking() = 0;
  // True when the pointer lies inside the view's bounds.
  virtual bool ViewContainsMouse(const std::shared_ptr<Zell::DObject>& view) const = 0;
};

}  // namespace Tavrel
