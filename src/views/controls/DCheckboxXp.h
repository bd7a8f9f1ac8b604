#pragma once
// The portable half of the check box: a titled toggle whose integer "Value" is 0 (off) or any
// other number (on), and which shows an undetermined state when it is bound to several objects
// that disagree. A click turns it off when it was on, else on, then fires "Click" and sends the
// command. DCheckbox adds the widget. UI thread only.

#include <string>

#include "core/object/DAction.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DColor.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DCheckboxXp : public DBaseView {
 public:
  static constexpr const char* kTitle = "Title";
  static constexpr const char* kTitleFont = "TitleFont";
  static constexpr const char* kTitleColor = "TitleColor";
  static constexpr const char* kCommand = "Command";
  static constexpr const char* kValue = "Value";
  static constexpr const char* kEnabled = "Enabled";
  static constexpr const char* kClick = "Click";

  static const char* StaticType() { return "Checkbox"; }
  std::string Type() const override { return StaticType(); }

  // A click accepted from the widget: nothing while disabled; else the new "Value" (1 also over
  // disagreeing objects), "Click", then the command with this view as sender.
  void ButtonClicked();

  DPropertyT<std::string> title_{this, kTitle};
  // For templates and bindings; the title shows in the control font.
  DPropertyT<std::string> titleFont_{this, kTitleFont};
  DPropertyT<DColor> titleColor_{this, kTitleColor};
  DPropertyT<std::string> command_{this, kCommand};
  DPropertyT<int> value_{this, kValue};
  DPropertyT<bool> enabled_{this, kEnabled, true};
  DAction click_{this, kClick};
};

}  // namespace Zell
