#pragma once
// Keeps the buttons of one group mutually exclusive and mirrors the chosen one: "SelectedObject" is
// the chosen button and, with "ValueTag" set, "Value" is the chosen button's text under that key.
// The group is the views under the behaviour's parent whose "RadioGroup" (or "UniqueGroup") names
// the behaviour's group; a "RadioGroup" group always has a chosen button, a "UniqueGroup" group
// starts without one. The buttons are looked up afresh each time. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "views/behaviors/DBehavior.h"

namespace Zell {

class DRadioButtonBehavior : public DBehavior {
 public:
  static constexpr const char* kRadioGroup = "RadioGroup";
  static constexpr const char* kUniqueGroup = "UniqueGroup";
  static constexpr const char* kSelectedObject = "SelectedObject";
  static constexpr const char* kValueTag = "ValueTag";
  static constexpr const char* kValue = "Value";
  // The integer state of a button: non-zero while it is on.
  static constexpr const char* kButtonValue = "Value";

  DRadioButtonBehavior();
  ~DRadioButtonBehavior() override;

  static const char* StaticType() { return "RadioButtonBehavior"; }
  // The tab behaviour keeps this name too.
  std::string Type() const override { return "RadioButtonBehavior"; }

  // A button whose "Value" turned non-zero becomes "SelectedObject".
  void ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                          const std::string& key) override;
  void DidChangeProperty(const DProperty& property) override;
  // The view's layout request, then the behaviour observes the group's buttons (once each), chooses
  // the button that "Value" names when none is chosen yet, and, for a "RadioGroup" group in which no
  // button is on, turns the first one on.
  void SetNeedsLayout() override;
  // Every button's "Value" becomes 1 for the chosen one and 0 for the others.
  virtual void UpdateButtons(const std::vector<std::shared_ptr<DBaseView>>& buttons);

  // The views of the group under the parent: "RadioGroup" matches first, then "UniqueGroup"
  // matches; the behaviour itself is left out. Empty without a parent or a group name.
  std::vector<std::shared_ptr<DBaseView>> GroupButtons();

  // "SelectedObject" = the first button whose text under "ValueTag" is "Value"; none matching
  // changes nothing.
  void SelectButtonWithValue(const std::vector<std::shared_ptr<DBaseView>>& buttons);

  DPropertyT<std::string> radioGroup_{this, kRadioGroup};
  DPropertyT<std::string> uniqueGroup_{this, kUniqueGroup};
  DPropertyObjectT_Weak<DObject> selectedObject_{this, kSelectedObject};
  DPropertyT<std::string> valueTag_{this, kValueTag};
  DPropertyT<std::string> value_{this, kValue};
};

}  // namespace Zell
