#include "views/controls/DStepperXp.h"

namespace Zell {

void DStepperXp::UpClicked() { value_ = PinValue(value_() + increment_()); }

void DStepperXp::DownClicked() { value_ = PinValue(value_() - increment_()); }

double DStepperXp::PinValue(double value) const {
  if (value > maxValue_()) return valueWraps_() ? minValue_() : maxValue_();
  if (value < minValue_()) return valueWraps_() ? maxValue_() : minValue_();
  return value;
}

}  // namespace Zell
