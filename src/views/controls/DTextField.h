#pragma once
// An editable text field. The class the object factory creates for "TextField" elements of view templates; the
// control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DTextField : public DBaseView {
 public:
  static const char* StaticType() { return "TextField"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
