#pragma once
// A disclosure triangle that shows or hides a view. The class the object factory creates for "Disclosure" elements of
// view templates; the control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DDisclosure : public DBaseView {
 public:
  static const char* StaticType() { return "Disclosure"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
