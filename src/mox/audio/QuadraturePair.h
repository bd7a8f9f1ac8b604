#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace Quillmarsh::Mox {

// A pair of all-pass chains whose outputs differ by 90 degrees over the audible band (Olli Niemitalo's
// IIR Hilbert pair): chain A, one sample later, is the reference path, chain B the quadrature path.
// A phase of +90 degrees takes the quadrature path, -90 its negation, 0 and 180 the reference path
// and its negation; every path of one signal must go through the same pair to keep that relation.
class QuadraturePair {
 public:
  void Process(float x, float& reference, float& quadrature) {
    const float a = Chain(x, kA, a_);
    quadrature = Chain(x, kB, b_);
    reference = delayed_;
    delayed_ = a;
  }

  // The nearest quarter turn of a phase: 0 for 0 degrees, 1 for +90, 2 for 180, 3 for -90.
  static int QuadrantOf(float degrees) {
    double d = std::fmod(double(degrees), 360.0);
    if (d < 0) d += 360.0;
    return int(std::lround(d / 90.0)) % 4;
  }

 private:
  struct Stage {
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  static constexpr std::array<double, 4> kA{0.6923878, 0.9360654322959, 0.9882295226860, 0.9987488452737};
  static constexpr std::array<double, 4> kB{0.4021921162426, 0.8561710882420, 0.9722909545651, 0.9952884791278};
  static float Chain(float x, const std::array<double, 4>& k, std::array<Stage, 4>& s) {
    for (size_t i = 0; i < 4; ++i) {
      const float c = float(k[i] * k[i]);
      const float y = c * (x + s[i].y2) - s[i].x2;
      s[i].x2 = s[i].x1;
      s[i].x1 = x;
      s[i].y2 = s[i].y1;
      s[i].y1 = y;
      x = y;
    }
    return x;
  }
  std::array<Stage, 4> a_{}, b_{};
  float delayed_ = 0;
};

}  // namespace Quillmarsh::Mox
