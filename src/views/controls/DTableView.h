#pragma once
// A table of rows built from cell templates. The class the object factory creates for "TableView" elements of view
// templates; the control's own properties and its Qt widget belong to the control itself. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DTableView : public DBaseView {
 public:
  static const char* StaticType() { return "TableView"; }
  std::string Type() const override { return StaticType(); }
};

}  // namespace Zell
