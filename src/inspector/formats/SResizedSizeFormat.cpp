/*
 * Draws on two places: the track's "ResizeTargetSize", reached through the controller, decides
 * whether a size is shown at all, while the size printed comes from the object's own key path.
 */
#include "inspector/formats/SResizedSizeFormat.h"

#include "core/util/Localize.h"
#include "core/values/Convert.h"

using Zell::types::convert;

std::string SResizedSizeFormat::FormatValue(std::shared_ptr<Zell::DObject> object, const std::string& keyPath) {
  const std::shared_ptr<Zell::DWindowController> controller = controller_.lock();
  if (!controller) return DFormatter::FormatValue(object, keyPath);
  const std::shared_ptr<Zell::DObject> track = controller->AsObjectForKeyPath(kVideoTrackPath);
  const Zell::DSize target = track ? track->AsSizeForKeyPath("ResizeTargetSize") : Zell::DSize();
  // Both sides must be positive, and the negated form also sends a NaN side to "None".
  if (!(target.width > 0.0 && target.height > 0.0)) return Zell::Localize("None");
  const Zell::DSize size = object ? object->AsSizeForKeyPath(keyPath) : Zell::DSize();
  return convert<std::string>(size.width) + " x " + convert<std::string>(size.height);
}
