#pragma once
// The portable half of the progress bar: a fraction from 0 to 1 (kept as given, shown clamped),
// or a running bar without a fraction while both "Indeterminate" and "Animating" are on.
// DProgressBar adds the widget. UI thread only.

#include <string>

#include "core/properties/DPropertyT.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DProgressBarXp : public DBaseView {
 public:
  static constexpr const char* kValue = "Value";
  static constexpr const char* kIndeterminate = "Indeterminate";
  static constexpr const char* kAnimating = "Animating";
  // Every progress bar is this high, in device-independent units.
  static constexpr double kHeight = 10.0;

  static const char* StaticType() { return "ProgressBar"; }
  std::string Type() const override { return StaticType(); }

  // "Value" limited to 0 .. 1.
  double ShownFraction() const;
  bool IsRunning() const { return indeterminate_() && animating_(); }

  DPropertyT<double> value_{this, kValue};
  DPropertyT<bool> indeterminate_{this, kIndeterminate};
  DPropertyT<bool> animating_{this, kAnimating};
};

}  // namespace Zell
