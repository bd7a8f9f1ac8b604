/*
 * Fits proportions into a rectangle by the smaller axis scale.
 */
#include "core/values/DRect.h"

namespace Zell {

DRect DRect::AspectFit(const DSize& aspect) const {
  const double sx = size.width / aspect.width;
  const double sy = size.height / aspect.height;
  // For 100x100 and aspect 2x1, sx is 50 and sy 100: height 50, moved down 25.
  if (sy > sx) {
    const double height = aspect.height * sx;
    return DRect(origin.x, origin.y + (size.height - height) / 2.0, size.width, height);
  }
  const double width = aspect.width * sy;
  return DRect(origin.x + (size.width - width) / 2.0, origin.y, width, size.height);
}

}  // namespace Zell
