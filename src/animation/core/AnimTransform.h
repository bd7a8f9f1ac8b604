#pragma once
// An affine transform as the six floats of a 3x2 matrix applied to row vectors: a point (x, y) maps
// to (x m11 + y m21 + dx, x m12 + y m22 + dy). A plain value; the identity by default.

namespace DesktopAnimation {

class AnimTransform {
 public:
  constexpr AnimTransform() = default;
  constexpr AnimTransform(float m11_, float m12_, float m21_, float m22_, float dx_, float dy_)
      : m11(m11_), m12(m12_), m21(m21_), m22(m22_), dx(dx_), dy(dy_) {}

  float m11 = 1.0f;
  float m12 = 0.0f;
  float m21 = 0.0f;
  float m22 = 1.0f;
  float dx = 0.0f;
  float dy = 0.0f;
};

// Exact on all six elements.
constexpr bool operator==(const AnimTransform& a, const AnimTransform& b) {
  return a.m11 == b.m11 && a.m12 == b.m12 && a.m21 == b.m21 && a.m22 == b.m22 && a.dx == b.dx && a.dy == b.dy;
}
constexpr bool operator!=(const AnimTransform& a, const AnimTransform& b) { return !(a == b); }

}  // namespace DesktopAnimation
