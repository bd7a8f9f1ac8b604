/*
 * Computes positions within the view's padded area. Frame and padding are read at each call, so a
 * resize counts at once.
 */
#include "views/trackers/MouseTrackerXp.h"

#include <algorithm>

#include "views/view/DBaseView.h"

namespace Tavrel {

Zell::DPoint MouseTrackerXp::NormalizedLocationInView(double dx, double dy) {
  Zell::DPoint result;
  if (!view_) return result;
  const Zell::DPoint location = MouseLocationInView();
  const Zell::DSize size = view_->frame_().size;
  const Zell::DThickness padding = trackPadding_();
  const double width = size.width - padding.left - padding.right;
  const double height = size.height - padding.top - padding.bottom;
  // With a width of 220 and paddings of 10, the usable width is 200: x = 60 gives 50 / 200 = 0.25,
  // and x = 5 gives -0.025, clamped to 0.
  if (width > 0) result.x = std::clamp((location.x + dx - padding.left) / width, 0.0, 1.0);
  if (height > 0) result.y = std::clamp((location.y + dy - padding.top) / height, 0.0, 1.0);
  return result;
}

Zell::DRect MouseTrackerXp::ContentRect() const {
  if (!view_) return Zell::DRect();
  return Zell::DRect(view_->frame_().size).Inset(trackPadding_());
}

}  // namespace Tavrel
