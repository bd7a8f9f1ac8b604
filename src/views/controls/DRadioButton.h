#pragma once
// A titled radio button, the class the object factory creates for "RadioButton" elements. Its
// integer "Value" is 1 while it is on; keeping a group exclusive is the radio behaviour's work.
// UI thread only.

#include <string>

#include "core/properties/DPropertyT.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DRadioButton : public DBaseView {
 public:
  static constexpr const char* kValue = "Value";

  static const char* StaticType() { return "RadioButton"; }
  std::string Type() const override { return StaticType(); }

  DPropertyT<int> value_{this, kValue};
};

}  // namespace Zell
