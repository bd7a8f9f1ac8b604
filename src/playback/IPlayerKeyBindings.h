#pragma once
// The player window's keys: the transport keys and the full-screen key, which the application
// controller binds. The application controller sits above the player, so it registers itself here
// and the player asks through this interface; without a registration no key is bound. UI thread
// only.

#include <memory>

#include "core/util/DWeakRegistration.h"

namespace Zell {
class DWindowController;
}  // namespace Zell

namespace Tavrel {

class KeyTracker;

class IPlayerKeyBindings : public Zell::DWeakRegistration<IPlayerKeyBindings> {
 public:
  virtual ~IPlayerKeyBindings() = default;

  // Each binding is an observer owned by the window controller and ends with it.
  virtual void InstallTransportKeys(std::shared_ptr<KeyTracker> tracker,
                                    std::shared_ptr<Zell::DWindowController> owner) = 0;
  virtual void InstallFullScreenKey(std::shared_ptr<KeyTracker> tracker,
                                    std::shared_ptr<Zell::DWindowController> owner) = 0;
};

}  // namespace Tavrel
