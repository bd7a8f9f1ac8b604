#pragma once
// A progress bar. The class the object factory creates for "ProgressBar" elements of view templates; the
// control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DProgressBar : public DBaseView {
 public:
  static const char* StaticType() { return "ProgressBar"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
