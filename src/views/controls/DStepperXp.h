#pragma once
// The portable half of the stepper: the stepped "Value" between "MinValue" and "MaxValue", moved by
// "Increment" per step. A step past one limit lands on the other limit with "ValueWraps", and stops
// at the limit without it. DStepper adds the arrow buttons. UI thread only.

#include <string>

#include "core/object/DAction.h"
#include "core/properties/DPropertyT.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DStepperXp : public DBaseView {
 public:
  static constexpr const char* kCommand = "Command";
  static constexpr const char* kValue = "Value";
  static constexpr const char* kMinValue = "MinValue";
  static constexpr const char* kMaxValue = "MaxValue";
  static constexpr const char* kIncrement = "Increment";
  static constexpr const char* kValueWraps = "ValueWraps";
  static constexpr const char* kAutoRepeat = "AutoRepeat";
  static constexpr const char* kEnabled = "Enabled";
  static constexpr const char* kClick = "Click";

  static const char* StaticType() { return "Stepper"; }
  std::string Type() const override { return StaticType(); }

  // One step up or down.
  void UpClicked();
  void DownClicked();
  // The value a step arrives at: past "MaxValue" it wraps to "MinValue" (and the other way), the
  // rest of the step dropped; without wrapping it stops at the limit.
  double PinValue(double value) const;

  // For templates and bindings; the stepper sends no command.
  DPropertyT<std::string> command_{this, kCommand};
  DPropertyT<double> value_{this, kValue};
  DPropertyT<double> minValue_{this, kMinValue};
  DPropertyT<double> maxValue_{this, kMaxValue};
  DPropertyT<double> increment_{this, kIncrement, 1.0};
  DPropertyT<bool> valueWraps_{this, kValueWraps, true};
  // The arrows repeat while held.
  DPropertyT<bool> autoRepeat_{this, kAutoRepeat, true};
  DPropertyT<bool> enabled_{this, kEnabled, true};
  // For templates and bindings; the stepper does not fire it.
  DAction click_{this, kClick};
};

}  // namespace Zell
