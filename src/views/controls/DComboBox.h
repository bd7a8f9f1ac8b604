#pragma once
// A combo box. The class the object factory creates for "ComboBox" elements of view templates; the
// control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DComboBox : public DBaseView {
 public:
  static const char* StaticType() { return "ComboBox"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
