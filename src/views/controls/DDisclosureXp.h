#pragma once
// The portable half of the disclosure triangle: its bool "Value" tells whether something is
// disclosed, and when "TargetView" names a view of the same window, a change of "Value" shows or
// hides that view (animated over "TargetViewAnimation" seconds when that is above 0). The target
// is looked up anew on every change. DDisclosure adds the widget. UI thread only.

#include <string>

#include "core/object/DAction.h"
#include "core/properties/DPropertyT.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DDisclosureXp : public DBaseView {
 public:
  static constexpr const char* kCommand = "Command";
  static constexpr const char* kLook = "Look";
  static constexpr const char* kValue = "Value";
  static constexpr const char* kRadioGroup = "RadioGroup";
  static constexpr const char* kTargetView = "TargetView";
  static constexpr const char* kTargetViewAnimation = "TargetViewAnimation";
  static constexpr const char* kClick = "Click";
  static constexpr const char* kEnabled = "Enabled";

  DDisclosureXp();
  ~DDisclosureXp() override;

  static const char* StaticType() { return "Disclosure"; }
  std::string Type() const override { return StaticType(); }

  void DidChangeProperty(const DProperty& property) override;

  // For bindings and templates; not read by the disclosure.
  DPropertyT<std::string> command_{this, kCommand};
  DPropertyT<std::string> look_{this, kLook, std::string("Default")};
  DPropertyT<bool> value_{this, kValue};
  DPropertyT<std::string> radioGroup_{this, kRadioGroup};
  DPropertyT<std::string> targetView_{this, kTargetView};
  // Seconds; 0 or less shows and hides at once.
  DPropertyT<double> targetViewAnimation_{this, kTargetViewAnimation};
  // Declared for observers; the disclosure does not fire it itself.
  DAction click_{this, kClick};
  // False: the disclosure does not open or close on a click.
  DPropertyT<bool> enabled_{this, kEnabled, true};

 private:
  void ShowTarget();
};

}  // namespace Zell
