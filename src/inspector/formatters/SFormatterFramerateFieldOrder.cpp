#include "inspector/formatters/SFormatterFramerateFieldOrder.h"

#include "core/util/Localize.h"
#include "inspector/formatters/FormatterText.h"
#include "media/tracks/MoxVideoTrack.h"

namespace Zell {

std::string SFormatterFramerateFieldOrder::FormatValue(std::shared_ptr<DObject> object, const std::string&) {
  if (!object) return "";
  auto track = DCast<MoxVideoTrack>(object);
  if (!track) track = DCast<MoxVideoTrack>(object->AsObjectForKeyPath("VideoTrack"));
  if (!track) return "";

  const DSize framerate = track->AsSizeForKeyPath("Framerate");  // frames over seconds
  const int deinterlacing = track->AsInt32ForKeyPath("DeinterlacingMode");
  // A track without a rate (zero seconds) shows 0.00 fps rather than "inf" or "nan".
  double rate = framerate.height != 0.0 ? framerate.width / framerate.height : 0.0;
  if (deinterlacing == int(MoxVideoTrack::DeinterlacingModes::DoubleRate)) rate *= 2;  // one frame per field
  std::string text = TwoDecimals(rate) + " fps";

  // Deinterlaced output is progressive whatever the source's order.
  const int order = deinterlacing != 0 ? 1 : track->AsInt32ForKeyPath("FieldOrder");
  switch (order) {
    case 1: return text + ", " + Localize("Progressive");
    case 2: return text + ", " + Localize("Interlaced (Upper Field First)");
    case 3: return text + ", " + Localize("Interlaced (Lower Field First)");
    default: return text;
  }
}

}  // namespace Zell
