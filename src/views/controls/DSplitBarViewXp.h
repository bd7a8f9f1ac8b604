#pragma once
// The portable half of the split bar: the divider between the two panes of a split layout. It
// keeps the divider's place as a fraction of its parent's height (a parent whose "Layout" says
// "Vertical") or width, which the split layout reads; a drag point turns into that fraction and
// lays the parent out again. DSplitBarView adds the widget. UI thread only.

#include <string>

#include "core/properties/DPropertyT.h"
#include "core/values/DPoint.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DSplitBarViewXp : public DBaseView {
 public:
  static constexpr const char* kSplitPercentage = "SplitPercentage";

  static const char* StaticType() { return "SplitBarView"; }
  std::string Type() const override { return StaticType(); }

  // The view's Init, then the bar in the middle.
  void Init() override;

  // A point in the parent's coordinates becomes "SplitPercentage" (limited to 0 .. 1), and the
  // parent is laid out again. Nothing without a parent, or while the parent has no extent along the
  // split.
  void SetDesiredSplitBarPoint(const DPoint& point);
  // Whether the parent stacks its panes top to bottom; false without a parent.
  bool IsParentVertical() const;

  DPropertyT<double> splitPercentage_{this, kSplitPercentage};
};

}  // namespace Zell
