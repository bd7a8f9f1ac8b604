#pragma once
// Small views for the toolkit's tests: a button with the keys the behaviours read, and a container
// that records its layout requests. Each test registers them with the factory under their names.

#include <string>

#include "core/properties/DPropertyT.h"
#include "core/xml/DObjectFactory.h"
#include "views/view/DBaseView.h"

namespace tavrel::test {

class StandInButton : public Zell::DBaseView {
 public:
  static const char* StaticType() { return "StandInButton"; }
  std::string Type() const override { return StaticType(); }

  Zell::DPropertyT<std::string> radioGroup{this, "RadioGroup"};
  Zell::DPropertyT<std::string> uniqueGroup{this, "UniqueGroup"};
  Zell::DPropertyT<int> value{this, "Value"};
  Zell::DPropertyT<std::string> viewName{this, "ViewName"};
};

class StandInPanel : public Zell::DBaseView {
 public:
  static const char* StaticType() { return "StandInPanel"; }
  std::string Type() const override { return StaticType(); }
  bool AllowsChildren() const override { return true; }
  void LayoutIfNeeded() override {
    Zell::DBaseView::LayoutIfNeeded();
    ++layouts;
  }

  int layouts = 0;
};

inline void RegisterStandIns() {
  Zell::DObjectFactory::Register<StandInButton>();
  Zell::DObjectFactory::Register<StandInPanel>();
}

}  // namespace tavrel::test
