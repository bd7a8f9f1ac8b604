#pragma once
// Makes the key tracker of a window for the portable halves of window controllers, which name the
// Qt tracker only by declaration: the tracker is the Qt one, attached to the window's widget when the
// window is a Qt window. UI thread only.

#include <memory>

namespace Zell {
class DWindowBase;
}  // namespace Zell

namespace Tavrel {

class KeyTracker;

struct KeyTrackerFactory {
  // Never empty; attached to nothing for a null window or one without a widget.
  static std::shared_ptr<KeyTracker> ForWindow(const std::shared_ptr<Zell::DWindowBase>& window);
};

}  // namespace Tavrel
