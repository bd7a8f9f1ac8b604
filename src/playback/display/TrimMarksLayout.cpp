#include "playback/display/TrimMarksLayout.h"

namespace Tavrel {

TrimMarksLayout TrimMarksLayout::Compute(bool editing, int64_t endTicks, int64_t trimInTicks, int64_t lastOutTicks,
                                         double centreX, double centreY, double trackWidth) {
  TrimMarksLayout layout;
  // The positions are fractions of the end: with no end (nothing seekable yet) they have no meaning.
  if (!editing || endTicks < 1) return layout;
  const double end = static_cast<double>(endTicks);
  const int64_t lastOut = lastOutTicks < 1 ? endTicks : lastOutTicks;
  const double left = centreX - trackWidth / 2;
  const double right = centreX + trackWidth / 2;
  const double inWidth = trimInTicks / end * trackWidth;
  const double outWidth = (endTicks - lastOut) / end * trackWidth;

  if (trimInTicks >= 1) layout.in = {true, inWidth, left};
  if (endTicks > lastOut) layout.out = {true, outWidth, right};
  layout.handlesVisible = true;
  layout.inHandleX = left + inWidth;
  layout.outHandleX = right - outWidth;
  layout.y = centreY;
  return layout;
}

}  // namespace Tavrel
