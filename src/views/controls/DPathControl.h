#pragma once
// A control showing a file path. The class the object factory creates for "PathControl" elements of view templates; the
// control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DPathControl : public DBaseView {
 public:
  static const char* StaticType() { return "PathControl"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
