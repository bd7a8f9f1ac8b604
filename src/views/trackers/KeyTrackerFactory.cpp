/*
 * Creates a tracker and attaches it when the window casts to the Qt window type; otherwise the
 * cast gives null and the tracker is returned unattached.
 */
#include "views/trackers/KeyTrackerFactory.h"

#include "core/object/DCreate.h"
#include "views/trackers/KeyTracker.h"
#include "views/window/DWindow.h"

namespace Tavrel {

std::shared_ptr<KeyTracker> KeyTrackerFactory::ForWindow(const std::shared_ptr<Zell::DWindowBase>& window) {
  auto tracker = Zell::DCreate<KeyTracker>();
  if (const auto qtWindow = std::dynamic_pointer_cast<Zell::DWindow>(window)) tracker->AttachToWindow(qtWindow);
  return tracker;
}

}  // namespace Tavrel
