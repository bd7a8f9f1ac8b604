#pragma once
// A width and a height. A plain value: negative and NaN components are accepted as they come.

#include "core/values/DThickness.h"

namespace Zell {

struct DSize {
  double width = 0.0;
  double height = 0.0;

  constexpr DSize() = default;
  constexpr DSize(double width_, double height_) : width(width_), height(height_) {}

  // True for a zero or negative width or height; a NaN component does not make it empty.
  constexpr bool IsEmpty() const { return width <= 0.0 || height <= 0.0; }

  constexpr DSize& operator-=(const DThickness& t) {
    width -= t.left + t.right;
    height -= t.top + t.bottom;
    return *this;
  }
  constexpr DSize& operator+=(const DThickness& t) {
    width += t.left + t.right;
    height += t.top + t.bottom;
    return *this;
  }
};

constexpr DSize operator-(const DSize& s, const DThickness& t) {
  return DSize(s.width - (t.left + t.right), s.height - (t.top + t.bottom));
}
constexpr DSize operator+(const DSize& s, const DThickness& t) {
  return DSize(s.width + t.left + t.right, s.height + t.top + t.bottom);
}

// Exact, component-wise comparisons; not orderings (a wider size and a taller one are each greater).
constexpr bool operator==(const DSize& a, const DSize& b) { return a.width == b.width && a.height == b.height; }
constexpr bool operator!=(const DSize& a, const DSize& b) { return !(a == b); }
constexpr bool operator>(const DSize& a, const DSize& b) { return a.width > b.width || a.height > b.height; }
constexpr bool operator<(const DSize& a, const DSize& b) { return b > a; }
constexpr bool operator>=(const DSize& a, const DSize& b) { return !(b > a); }

}  // namespace Zell
