#pragma once
// Four edge widths (left, top, right, bottom): margins, paddings and insets. A plain value.

namespace Zell {

struct DThickness {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;

  constexpr DThickness() = default;
  constexpr DThickness(double left_, double top_, double right_, double bottom_)
      : left(left_), top(top_), right(right_), bottom(bottom_) {}

  // True when every edge equals 0 (so -0.0 counts as empty and NaN does not).
  constexpr bool IsEmpty() const { return left == 0.0 && top == 0.0 && right == 0.0 && bottom == 0.0; }
};

// Exact, component-wise comparisons; `>`, `<` and `>=` look for any component that differs the
// asked way, so they are not orderings.
constexpr bool operator==(const DThickness& a, const DThickness& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
constexpr bool operator!=(const DThickness& a, const DThickness& b) { return !(a == b); }
constexpr bool operator>(const DThickness& a, const DThickness& b) {
  return a.left > b.left || a.top > b.top || a.right > b.right || a.bottom > b.bottom;
}
constexpr bool operator<(const DThickness& a, const DThickness& b) { return b > a; }
constexpr bool operator>=(const DThickness& a, const DThickness& b) { return !(b > a); }

}  // namespace Zell
