#pragma once
// The portable half of the radio button: a titled toggle whose "Value" is on or off. A click fires
// "Click" and sends the command first, then turns the button on in a "RadioGroup" (keeping the
// group exclusive is the radio behaviour's work) or flips it outside one. Its "Value" reads as the
// integer 1 while on, as the behaviours read it. DRadioButton adds the widget. UI thread only.

#include <string>

#include "core/object/DAction.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DColor.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DRadioButtonXp : public DBaseView {
 public:
  static constexpr const char* kTitle = "Title";
  static constexpr const char* kTitleFont = "TitleFont";
  static constexpr const char* kTitleColor = "TitleColor";
  static constexpr const char* kCommand = "Command";
  static constexpr const char* kValue = "Value";
  static constexpr const char* kRadioGroup = "RadioGroup";
  static constexpr const char* kEnabled = "Enabled";
  static constexpr const char* kClick = "Click";

  static const char* StaticType() { return "RadioButton"; }
  std::string Type() const override { return StaticType(); }

  // A click accepted from the widget: nothing while disabled; else "Click", the command with this
  // view as sender, then the new "Value".
  void ButtonClicked();

  DPropertyT<std::string> title_{this, kTitle};
  // For templates and bindings; the title shows in the control font and colour.
  DPropertyT<std::string> titleFont_{this, kTitleFont};
  DPropertyT<DColor> titleColor_{this, kTitleColor};
  DPropertyT<std::string> command_{this, kCommand};
  DPropertyT<bool> value_{this, kValue};
  DPropertyT<std::string> radioGroup_{this, kRadioGroup};
  DPropertyT<bool> enabled_{this, kEnabled, true};
  DAction click_{this, kClick};
};

}  // namespace Zell
