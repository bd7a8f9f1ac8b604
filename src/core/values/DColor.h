#pragma once
// A colour with red, green, blue and alpha on the 0..1 scale (1.0 is full intensity or opacity).
// A plain value: components outside 0..1 are accepted.

namespace Zell {

struct DColor {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  double alpha = 1.0;

  // Opaque black; note that the constant Black below is transparent.
  constexpr DColor() = default;
  constexpr DColor(double red_, double green_, double blue_, double alpha_)
      : red(red_), green(green_), blue(blue_), alpha(alpha_) {}

  static const DColor Black;  // (0, 0, 0, 0): fully transparent
  static const DColor White;
  static const DColor Red;
  static const DColor Green;
  static const DColor Blue;

  // The background of every other row of a list: AliceBlue (240, 248, 255), opaque.
  static DColor AlternatingRowBackgroundColor() { return DColor(240 / 255.0, 248 / 255.0, 255 / 255.0, 1.0); }
};

// Constant-initialised, so they are ready before any other static initialiser runs.
inline constexpr DColor DColor::Black{0.0, 0.0, 0.0, 0.0};
inline constexpr DColor DColor::White{1.0, 1.0, 1.0, 1.0};
inline constexpr DColor DColor::Red{1.0, 0.0, 0.0, 1.0};
inline constexpr DColor DColor::Green{0.0, 1.0, 0.0, 1.0};
inline constexpr DColor DColor::Blue{0.0, 0.0, 1.0, 1.0};

// Exact comparisons. `<` and `>` are true when any component differs that way, `>=` when no
// component is less: not orderings.
constexpr bool operator==(const DColor& a, const DColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}
constexpr bool operator!=(const DColor& a, const DColor& b) { return !(a == b); }
constexpr bool operator<(const DColor& a, const DColor& b) {
  return a.red < b.red || a.green < b.green || a.blue < b.blue || a.alpha < b.alpha;
}
constexpr bool operator>(const DColor& a, const DColor& b) {
  return a.red > b.red || a.green > b.green || a.blue > b.blue || a.alpha > b.alpha;
}
constexpr bool operator>=(const DColor& a, const DColor& b) { return !(a < b); }

}  // namespace Zell
