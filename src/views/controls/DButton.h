#pragma once
// A push, toggle or action button. The class the object factory creates for "Button" elements of view templates; the
// control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DButton : public DBaseView {
 public:
  static const char* StaticType() { return "Button"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
