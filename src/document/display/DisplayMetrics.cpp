#include "document/display/DisplayMetrics.h"

#include <algorithm>

#include "media/tracks/MoxVideoTrack.h"

using Zell::DRect;
using Zell::DSize;
using Zell::DThickness;

namespace Tavrel {

namespace {

DThickness operator+(const DThickness& a, const DThickness& b) {
  return DThickness(a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom);
}

// Fills the target by scaling the source's shorter side to it; the longer side's excess is cut off
// both ends of the source. The excess is measured in source pixels, so the part kept has the
// target's proportions and is not distorted.
void FillTarget(DRect& source, DSize target) {
  if (source.size.IsEmpty()) return;  // nothing left to scale
  const double rw = target.width / source.size.width;
  const double rh = target.height / source.size.height;
  double dw = 0.0;
  double dh = 0.0;
  if (rh > rw) {
    dw = (rh * source.size.width - target.width) / rh;
  } else {
    dh = (source.size.height * rw - target.height) / rw;
  }
  source.origin.x += dw * 0.5;
  source.origin.y += dh * 0.5;
  source.size.width -= dw;
  source.size.height -= dh;
}

// Shows the source 1:1, cutting it to the target around its centre, and centres it in the target.
DRect CentreUnscaled(DRect& source, DSize target) {
  const double w = std::min(target.width, source.size.width);
  const double h = std::min(target.height, source.size.height);
  source.origin.x += std::max((source.size.width - w) * 0.5, 0.0);
  source.origin.y += std::max((source.size.height - h) * 0.5, 0.0);
  source.size = DSize(w, h);
  return DRect((target.width - w) * 0.5, (target.height - h) * 0.5, w, h);
}

}  // namespace

DisplayMetrics DisplayMetrics::ForPicture(DSize pictureSize) {
  DisplayMetrics metrics;
  metrics.size = pictureSize;
  metrics.source = DRect(pictureSize);
  metrics.destination = DRect(pictureSize);
  return metrics;
}

DisplayMetrics DisplayMetrics::ForVideoTrack(const MoxVideoTrack& track, bool showGutters, bool showPixelAspect) {
  DisplayMetrics metrics = track.AppliesResize() ? Resized(track, showGutters) : Unresized(track, showGutters);
  const DSize ratio = track.pixelAspectRatio();
  if (showPixelAspect && ratio.width > 0 && ratio.height > 0) metrics.ApplyPixelAspect(ratio);
  return metrics;
}

DisplayMetrics DisplayMetrics::Unresized(const MoxVideoTrack& track, bool showGutters) {
  const DSize video = track.videoSize();
  const DThickness cut = track.AppliedCrop() + track.cleanAperture();
  DisplayMetrics metrics;
  if (showGutters) {
    metrics.source = DRect(video);
    metrics.size = video;
    metrics.gutter = cut;
  } else {
    metrics.source = DRect(video).Inset(cut);
    metrics.size = metrics.source.size;
  }
  metrics.destination = DRect(metrics.size);
  return metrics;
}

DisplayMetrics DisplayMetrics::Resized(const MoxVideoTrack& track, bool showGutters) {
  const DSize target = track.resizedSize();
  DisplayMetrics metrics;
  metrics.size = target;
  metrics.source = DRect(track.videoSize()).Inset(track.AppliedCrop());
  switch (static_cast<MoxVideoTrack::ResizeModes>(track.resizeMode())) {
    // The initial mode is the one a resize target the user types comes with: the picture is scaled
    // to it, as the export and the frame images scale it.
    case MoxVideoTrack::ResizeModes::Initial:
    case MoxVideoTrack::ResizeModes::Stretch: metrics.destination = DRect(target); break;
    case MoxVideoTrack::ResizeModes::Fill:
      FillTarget(metrics.source, target);
      metrics.destination = DRect(target);
      break;
    case MoxVideoTrack::ResizeModes::Fit: metrics.destination = DRect(target).AspectFit(metrics.source.size); break;
    default: metrics.destination = CentreUnscaled(metrics.source, target); break;
  }

  const DThickness aperture = track.cleanAperture();
  if (showGutters) {
    metrics.gutter = aperture;
    return metrics;
  }
  // The parts of the clean-aperture band that overlap the picture are cut from the picture and, at
  // the source's scale, from the source.
  DRect& dst = metrics.destination;
  const double l = std::max(aperture.left - dst.origin.x, 0.0);
  const double r = std::max(aperture.right - (target.width - (dst.origin.x + dst.size.width)), 0.0);
  const double t = std::max(aperture.top - dst.origin.y, 0.0);
  const double b = std::max(aperture.bottom - (target.height - (dst.origin.y + dst.size.height)), 0.0);
  const double sx = dst.size.width > 0 ? metrics.source.size.width / dst.size.width : 0.0;
  const double sy = dst.size.height > 0 ? metrics.source.size.height / dst.size.height : 0.0;
  metrics.source = metrics.source.Inset(DThickness(l * sx, t * sy, r * sx, b * sy));
  metrics.size -= aperture;
  dst.origin.x = std::max(dst.origin.x - aperture.left, 0.0);
  dst.origin.y = std::max(dst.origin.y - aperture.top, 0.0);
  dst.size.width -= l + r;
  dst.size.height -= t + b;
  return metrics;
}

void DisplayMetrics::ApplyPixelAspect(DSize ratio) {
  const DSize widened = MoxVideoTrack::ApplyPixelAspectRatio(size, ratio);
  // A picture of no width has no factor to scale by; its values stay.
  const double factor = size.width != 0 ? widened.width / size.width : 1.0;
  size = widened;
  destination.origin.x *= factor;
  destination.size.width *= factor;
  if (!gutter.IsEmpty()) {
    gutter.left *= factor;
    gutter.right *= factor;
  }
}

}  // namespace Tavrel
