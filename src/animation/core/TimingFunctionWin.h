#pragma once
// The concrete timing curve: its two inner control points. Made only by TimingFunction::Create.

#include "animation/core/TimingFunction.h"

namespace DesktopAnimation {

class TimingFunctionWin : public TimingFunction {
 public:
  TimingFunctionWin(double x1, double y1, double x2, double y2) : first_(x1, y1), second_(x2, y2) {}

  Zell::DPoint ControlPoint(std::int64_t index) const override;

 private:
  Zell::DPoint first_;
  Zell::DPoint second_;
};

}  // namespace DesktopAnimation
