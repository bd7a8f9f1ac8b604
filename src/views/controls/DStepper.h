#pragma once
// A pair of up and down arrows. The class the object factory creates for "Stepper" elements of view templates; the
// control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DStepper : public DBaseView {
 public:
  static const char* StaticType() { return "Stepper"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
