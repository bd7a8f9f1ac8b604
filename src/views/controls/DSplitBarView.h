#pragma once
// A view split into panes by a movable bar. The class the object factory creates for "SplitBarView" elements of view
// templates; the control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DSplitBarView : public DBaseView {
 public:
  static const char* StaticType() { return "SplitBarView"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
