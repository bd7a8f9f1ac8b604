#pragma once
// A view that scrolls its document view, the class the object factory creates for "ScrollView"
// elements; it takes child elements from its template. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DScrollView : public DBaseView {
 public:
  static const char* StaticType() { return "ScrollView"; }
  std::string Type() const override { return StaticType(); }
  bool AllowsChildren() const override { return true; }
};

}  // namespace Zell
