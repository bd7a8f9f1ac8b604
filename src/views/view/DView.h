#pragma once
// The plain view ("View" in a view template): a container that takes its child views from the
// template. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DView : public DBaseView {
 public:
  static const char* StaticType() { return "View"; }
  std::string Type() const override { return StaticType(); }
  bool AllowsChildren() const override { return true; }
};

}  // namespace Zell
