#include "views/controls/DSplitBarViewXp.h"

#include <algorithm>

namespace Zell {

void DSplitBarViewXp::Init() {
  DBaseView::Init();
  splitPercentage_ = 0.5;
}

bool DSplitBarViewXp::IsParentVertical() const {
  auto parent = ParentView();
  return parent && parent->AsStringForKeyPath(kLayout).find("Vertical") != std::string::npos;
}

void DSplitBarViewXp::SetDesiredSplitBarPoint(const DPoint& point) {
  auto parent = ParentView();
  if (!parent) return;
  const DSize size = parent->frame_().size;
  const bool vertical = IsParentVertical();
  const double extent = vertical ? size.height : size.width;
  // A parent without room gives no fraction (and no division by nothing).
  if (!(extent > 0.0)) return;
  const double fraction = (vertical ? point.y : point.x) / extent;
  splitPercentage_ = std::clamp(fraction, 0.0, 1.0);
  parent->LayoutIfNeeded();
}

}  // namespace Zell
