#pragma once
// The player window's keys: the transport keys and the full-screen key, which the application
// controller binds. The application controller sits above the player, so it registers itself here
// and the player asks through this interface; without a registration no key is bound. UI thread
// only.

#include <memory>

namespace Zell {
class DWindowController;
}  // namespace Zell

namespace Tavrel {

class KeyTracker;

class IPlayerKeyBindings {
 public:
  virtual ~IPlayerKeyBindings() = default;

  // Each binding is an observer owned by the window controller and ends with it.
  virtual void InstallTransportKeys(std::shared_ptr<KeyTracker> tracker,
                                    std::shared_ptr<Zell::DWindowController> owner) = 0;
  virtual void InstallFullScreenKey(std::shared_ptr<KeyTracker> tracker,
                                    std::shared_ptr<Zell::DWindowController> owner) = 0;

  // The registered provider, held weakly; empty when none is registered or it has gone.
  static std::shared_ptr<IPlayerKeyBindings> Instance();
  // Replaces the registration; an empty pointer removes it.
  static void SetInstance(std::weak_ptr<IPlayerKeyBindings> instance);
};

}  // namespace Tavrel
