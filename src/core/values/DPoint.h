#pragma once
// A point in view coordinates; the origin of a DRect. A plain value: any double is accepted.

namespace Zell {

struct DPoint {
  double x = 0.0;
  double y = 0.0;

  constexpr DPoint() = default;
  constexpr DPoint(double x_, double y_) : x(x_), y(y_) {}
};

// Exact comparisons. `<` is true when any field of a is less than b's: not an ordering.
constexpr bool operator==(const DPoint& a, const DPoint& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(const DPoint& a, const DPoint& b) { return !(a == b); }
constexpr bool operator<(const DPoint& a, const DPoint& b) { return a.x < b.x || a.y < b.y; }

}  // namespace Zell
