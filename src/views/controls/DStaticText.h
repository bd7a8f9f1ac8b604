#pragma once
// A text label. The class the object factory creates for "StaticText" elements of view templates; the
// control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DStaticText : public DBaseView {
 public:
  static const char* StaticType() { return "StaticText"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
