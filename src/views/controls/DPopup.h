#pragma once
// A pop-up menu button. The class the object factory creates for "Popup" elements of view templates; the
// control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DPopup : public DBaseView {
 public:
  static const char* StaticType() { return "Popup"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
