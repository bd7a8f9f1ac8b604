#pragma once
// A rectangle: origin (x, y) then size (width, height). A plain value; no operation clamps or rounds.

#include "core/values/DPoint.h"
#include "core/values/DSize.h"
#include "core/values/DThickness.h"

namespace Zell {

struct DRect {
  DPoint origin;
  DSize size;

  constexpr DRect() = default;
  constexpr DRect(double x, double y, double width, double height) : origin(x, y), size(width, height) {}
  constexpr explicit DRect(const DSize& s) : size(s) {}

  constexpr DRect Inset(const DThickness& t) const {
    return DRect(origin.x + t.left, origin.y + t.top, size.width - t.left - t.right, size.height - t.top - t.bottom);
  }
  constexpr DRect Inset(const DSize& s) const { return Inset(DThickness(s.width, s.height, s.width, s.height)); }
  constexpr DRect Inset(double dx, double dy) const { return Inset(DThickness(dx, dy, dx, dy)); }

  constexpr DRect Outset(const DThickness& t) const {
    return DRect(origin.x - t.left, origin.y - t.top, size.width + t.left + t.right, size.height + t.top + t.bottom);
  }
  constexpr DRect Outset(const DSize& s) const { return Outset(DThickness(s.width, s.height, s.width, s.height)); }
  constexpr DRect Outset(double dx, double dy) const { return Outset(DThickness(dx, dy, dx, dy)); }

  // The largest rectangle with the proportions of `aspect`, centred in this one. Equal ratios, and
  // NaN ones, keep the height and fit the width.
  DRect AspectFit(const DSize& aspect) const;

  // All four edges included; false whenever a comparison involves NaN.
  constexpr bool Contains(const DPoint& p) const {
    return p.x >= origin.x && p.y >= origin.y && origin.x + size.width >= p.x && origin.y + size.height >= p.y;
  }
  constexpr double MaxY() const { return size.height + origin.y; }
  constexpr bool IsEmpty() const { return size.IsEmpty(); }
};

// Exact comparisons. `<` is true when any of x, y, width, height is less: not an ordering.
constexpr bool operator==(const DRect& a, const DRect& b) { return a.origin == b.origin && a.size == b.size; }
constexpr bool operator!=(const DRect& a, const DRect& b) { return !(a == b); }
constexpr bool operator<(const DRect& a, const DRect& b) { return a.origin < b.origin || a.size < b.size; }
constexpr bool operator>(const DRect& a, const DRect& b) { return b < a; }
constexpr bool operator>=(const DRect& a, const DRect& b) { return !(a < b); }

}  // namespace Zell
