#pragma once
// A timing curve: the cubic Bezier curve from (0, 0) through two inner control points to (1, 1),
// mapping linear progress (first coordinate) to eased progress (second). Immutable and shared freely
// between animations and transactions. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/values/DPoint.h"

namespace DesktopAnimation {

class TimingFunction {
 public:
  virtual ~TimingFunction() = default;

  // A curve with the inner points (x1, y1) and (x2, y2), taken as given (values outside 0..1 too).
  static std::shared_ptr<TimingFunction> Create(double x1, double y1, double x2, double y2);
  // A new curve from the table of named curves: "default", "linear", "easeIn", "easeOut" and
  // "easeInEaseOut". Throws std::out_of_range for any other name.
  static std::shared_ptr<TimingFunction> Named(const std::string& name);

  // 0 gives (0, 0), 1 and 2 the inner points, 3 gives (1, 1); any other index (0, 0) after DBreak.
  virtual Zell::DPoint ControlPoint(std::int64_t index) const = 0;

  // The eased progress at linear progress x. The curve parameter comes from exactly four Newton
  // steps starting at x (fewer when the slope is exactly 0), with no clamping: the eased values of
  // animations depend on this exact rule, including where it falls short near a flat end.
  double Evaluate(double x) const;

 protected:
  TimingFunction() = default;
};

}  // namespace DesktopAnimation
