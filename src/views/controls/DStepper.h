#pragma once
// The stepper ("Stepper" in a view template): two small arrow buttons, up over down, that step
// "Value". It shows no number; a view that does binds to "Value". Its size is the arrow panel's
// size hint, its arrows 9, 7 or 5 units for the Normal, Small and Mini control sizes. UI thread only.

#include <memory>

#include "views/controls/DStepperXp.h"

namespace Zell {

class DStepperPanel;

class DStepper : public DStepperXp {
 public:
  DStepper();
  ~DStepper() override;

  // The view's Init, the "Hand" cursor, then the arrow panel with its link back to this stepper.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  // The panel's size hint; only as high as that.
  bool DoMinMaxCalculation() override;

  // The arrows' size for a control size text.
  static int ArrowSizeFor(const std::string& controlSize);
  DStepperPanel* Widget() const { return panel_; }

 private:
  // Owned by the view's element slot.
  DStepperPanel* panel_ = nullptr;
};

}  // namespace Zell
