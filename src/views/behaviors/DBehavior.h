#pragma once
// The base of views that coordinate their sibling views instead of showing anything: no widget and,
// from Init on, no width or height of their own. UI thread only.

#include "views/view/DBaseView.h"

namespace Zell {

class DBehavior : public DBaseView {
 public:
  DBehavior();
  ~DBehavior() override;

  // The view's Init, then "Width" and "Height" become 0 (attributes read afterwards still win).
  void Init() override;
  DPlatformView GetPlatformView() override { return DPlatformView::NullView(); }
};

}  // namespace Zell
