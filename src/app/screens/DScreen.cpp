/*
 * Shifts a rectangle along each axis independently until it fits.
 */
#include "app/screens/DScreen.h"

namespace Zell {

DRect DScreen::EnsureRectOnScreen(DRect rect) {
  const DRect usable = usableFrame_();
  if (rect.origin.x + rect.size.width > usable.origin.x + usable.size.width)
    rect.origin.x = usable.origin.x + usable.size.width - rect.size.width;
  if (rect.origin.y + rect.size.height > usable.origin.y + usable.size.height)
    rect.origin.y = usable.origin.y + usable.size.height - rect.size.height;
  // Runs last so that it wins for oversized input: width 1200 in a usable frame from 0 to 1000
  // gives -200 above, then 0 here.
  if (rect.origin.x < usable.origin.x) rect.origin.x = usable.origin.x;
  if (rect.origin.y < usable.origin.y) rect.origin.y = usable.origin.y;
  return rect;
}

}  // namespace Zell
