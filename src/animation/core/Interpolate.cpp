/*
 * Blends two values by progress, with the overloads for compound types passing each component to a
 * scalar blend. Colors, points, rectangles and sizes are computed in double, transforms through
 * the float overload. No overload clamps the progress, so a curve that overshoots carries numbers
 * past the target.
 */
#include "animation/core/Interpolate.h"

namespace DesktopAnimation {

namespace {

// From 2 to 6, a progress of 0.25 gives 3 and 1.5 gives 8.
double Between(double from, double to, double t) { return from + (to - from) * t; }

}  // namespace

float Interpolate(float from, float to, double t) {
  return from + static_cast<float>(static_cast<double>(to - from) * t);
}

Zell::DColor Interpolate(const Zell::DColor& from, const Zell::DColor& to, double t) {
  return Zell::DColor(Between(from.red, to.red, t), Between(from.green, to.green, t), Between(from.blue, to.blue, t),
                      Between(from.alpha, to.alpha, t));
}

Zell::DPoint Interpolate(const Zell::DPoint& from, const Zell::DPoint& to, double t) {
  return Zell::DPoint(Between(from.x, to.x, t), Between(from.y, to.y, t));
}

Zell::DRect Interpolate(const Zell::DRect& from, const Zell::DRect& to, double t) {
  return Zell::DRect(Between(from.origin.x, to.origin.x, t), Between(from.origin.y, to.origin.y, t),
                     Between(from.size.width, to.size.width, t), Between(from.size.height, to.size.height, t));
}

Zell::DSize Interpolate(const Zell::DSize& from, const Zell::DSize& to, double t) {
  return Zell::DSize(Between(from.width, to.width, t), Between(from.height, to.height, t));
}

AnimTransform Interpolate(const AnimTransform& from, const AnimTransform& to, double t) {
  // Elements blend independently, so a half turn shrinks on its way: m11 and m22 going from 1 to
  // -1 are both 0 at progress 0.5, which collapses the content to a point.
  return AnimTransform(Interpolate(from.m11, to.m11, t), Interpolate(from.m12, to.m12, t),
                       Interpolate(from.m21, to.m21, t), Interpolate(from.m22, to.m22, t),
                       Interpolate(from.dx, to.dx, t), Interpolate(from.dy, to.dy, t));
}

// Returns the target even at progress 0; BasicAnimation itself returns the start value until
// progress rises above 0.
std::string Interpolate(const std::string& /*from*/, const std::string& to, double /*t*/) { return to; }

std::shared_ptr<Zell::DImage> Interpolate(const std::shared_ptr<Zell::DImage>& /*from*/,
                                          const std::shared_ptr<Zell::DImage>& to, double /*t*/) {
  return to;
}

}  // namespace DesktopAnimation
