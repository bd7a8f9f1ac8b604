#pragma once
// Small views for the toolkit's tests: a button with the keys the behaviours read, a container
// that records its layout requests, a split bar with its ratio, and a container with a real widget
// (which needs a Qt application). Each test registers them with the factory under their names.

#include <QWidget>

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
  Zell::DPropertyT<bool> enabled{this, "Enabled", true};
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

// Stands for the split bar control, which the split layouts recognise by its type name.
class StandInSplitBar : public Zell::DBaseView {
 public:
  static const char* StaticType() { return "SplitBarView"; }
  std::string Type() const override { return StaticType(); }

  Zell::DPropertyT<double> splitPercentage{this, "SplitPercentage", 0.5};
};

// A container with a plain widget, as the plain view has.
class WidgetPanel : public Zell::DBaseView {
 public:
  static const char* StaticType() { return "WidgetPanel"; }
  std::string Type() const override { return StaticType(); }
  bool AllowsChildren() const override { return true; }
  void Init() override {
    Zell::DBaseView::Init();
    SetElement(new QWidget);
  }
};

inline void RegisterStandIns() {
  Zell::DObjectFactory::Register<StandInButton>();
  Zell::DObjectFactory::Register<StandInPanel>();
  Zell::DObjectFactory::Register<WidgetPanel>();
}

}  // namespace tavrel::test
