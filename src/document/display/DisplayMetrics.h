#pragma once
// The geometry a player shows a picture with, in picture pixels: the size of the displayed picture,
// the part of the decoded frame that is shown, where that part lands inside the picture, and the
// widths of the gutter bands that stand for cropped or clean-aperture areas. Made from a video
// track's edit settings, or from a placeholder picture's size. A plain value; any thread.

#include "core/values/DRect.h"
#include "core/values/DSize.h"
#include "core/values/DThickness.h"

class MoxVideoTrack;

namespace Tavrel {

struct DisplayMetrics {
  Zell::DSize size;
  Zell::DRect source;
  Zell::DRect destination;
  Zell::DThickness gutter;

  // A picture shown whole at its own size.
  static DisplayMetrics ForPicture(Zell::DSize pictureSize);
  // The track's crop, clean aperture, resize target and mode, then (when showPixelAspect) its pixel
  // aspect ratio. With showGutters the cut areas stay in the picture as gutters.
  static DisplayMetrics ForVideoTrack(const MoxVideoTrack& track, bool showGutters, bool showPixelAspect);

 private:
  // Without a resize target: the frame less crop and clean aperture.
  static DisplayMetrics Unresized(const MoxVideoTrack& track, bool showGutters);
  // Into the resize target by the resize mode, then the clean aperture.
  static DisplayMetrics Resized(const MoxVideoTrack& track, bool showGutters);
  // Widens or narrows the horizontal values by the pixel aspect ratio; heights stay.
  void ApplyPixelAspect(Zell::DSize ratio);
};

}  // namespace Tavrel
