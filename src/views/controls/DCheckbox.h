#pragma once
// A titled check box. The class the object factory creates for "Checkbox" elements of view templates; the
// control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DCheckbox : public DBaseView {
 public:
  static const char* StaticType() { return "Checkbox"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
