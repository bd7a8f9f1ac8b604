#pragma once
// The check box ("Checkbox" in a view template): a Qt check box that shows "Value" (and the
// undetermined state over disagreeing bound objects), titled by "Title" in "TitleColor", measured
// from its size hint. UI thread only.

#include <memory>

#include "views/controls/DCheckboxXp.h"

namespace Zell {

class DSysCheckbox;

class DCheckbox : public DCheckboxXp {
 public:
  DCheckbox();
  ~DCheckbox() override;

  // The view's Init, the "Hand" cursor, then the widget with its link back to this view.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  // The size hint, 14 wider with a title.
  bool DoMinMaxCalculation() override;

  // Puts "Value" on the widget: undetermined for several disagreeing values, else on or off.
  void ShowValue();
  DSysCheckbox* Widget() const { return box_; }

 private:
  // Owned by the view's element slot.
  DSysCheckbox* box_ = nullptr;
};

}  // namespace Zell
