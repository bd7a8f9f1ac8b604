#include "animation/core/TimingFunction.h"

#include <array>
#include <unordered_map>

#include "animation/core/TimingFunctionWin.h"

namespace DesktopAnimation {

namespace {

constexpr int kNewtonSteps = 4;

// The inner points x1, y1, x2, y2 of each named curve. "default" has (0.25, 0.1) twice.
const std::unordered_map<std::string, std::array<double, 4>>& NamedCurves() {
  static const std::unordered_map<std::string, std::array<double, 4>> curves = {
      {"default", {0.25, 0.1, 0.25, 0.1}}, {"linear", {0.0, 0.0, 1.0, 1.0}},        {"easeIn", {0.4, 0.0, 1.0, 1.0}},
      {"easeOut", {0.0, 0.0, 0.6, 1.0}},   {"easeInEaseOut", {0.4, 0.0, 0.6, 1.0}},
  };
  return curves;
}

// One coordinate of the curve as a polynomial in t with no constant term: ((a t + b) t + c) t.
struct CubicCoordinate {
  double a, b, c;

  CubicCoordinate(double first, double second)
      : a(1.0 - 3.0 * second + 3.0 * first), b(3.0 * second - 6.0 * first), c(3.0 * first) {}

  double At(double t) const { return ((a * t + b) * t + c) * t; }
  double SlopeAt(double t) const { return 3.0 * a * t * t + 2.0 * b * t + c; }
};

}  // namespace

std::shared_ptr<TimingFunction> TimingFunction::Create(double x1, double y1, double x2, double y2) {
  return std::make_shared<TimingFunctionWin>(x1, y1, x2, y2);
}

std::shared_ptr<TimingFunction> TimingFunction::Named(const std::string& name) {
  const auto& p = NamedCurves().at(name);
  return Create(p[0], p[1], p[2], p[3]);
}

double TimingFunction::Evaluate(double x) const {
  const Zell::DPoint p1 = ControlPoint(1);
  const Zell::DPoint p2 = ControlPoint(2);
  if (p1.x == p1.y && p2.x == p2.y) return x;  // on the diagonal: the identity

  const CubicCoordinate horizontal(p1.x, p2.x);
  double t = x;
  for (int step = 0; step < kNewtonSteps; ++step) {
    const double slope = horizontal.SlopeAt(t);
    if (slope == 0.0) break;
    t -= (horizontal.At(t) - x) / slope;
  }
  return CubicCoordinate(p1.y, p2.y).At(t);
}

}  // namespace DesktopAnimation
