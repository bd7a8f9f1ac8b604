#pragma once
// The radio button ("RadioButton" in a view template): a Qt radio button that shows "Value" (off
// over disagreeing bound objects) with its "Title", measured from its size hint. UI thread only.

#include <memory>

#include "views/controls/DRadioButtonXp.h"

namespace Zell {

class DSysRadioButton;

class DRadioButton : public DRadioButtonXp {
 public:
  DRadioButton();
  ~DRadioButton() override;

  // The view's Init, the "Hand" cursor, then the widget with its link back to this view.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  // The size hint, 14 wider with a title.
  bool DoMinMaxCalculation() override;

  // Puts "Value" on the widget; a radio button has no undetermined look, so disagreement shows off.
  void ShowValue();
  DSysRadioButton* Widget() const { return button_; }

 private:
  // Owned by the view's element slot.
  DSysRadioButton* button_ = nullptr;
};

}  // namespace Zell
