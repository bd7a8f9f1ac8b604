#pragma once
// A ratio (numerator, denominator): frame rates and pixel aspect ratios. (0, 0) means unknown.

namespace Quillmarsh::Mox {

template <class I>
struct Rational {
  I numerator = 0;
  I denominator = 0;

  constexpr Rational() = default;
  constexpr Rational(I n, I d) : numerator(n), denominator(d) {}
  template <class J>
  constexpr explicit Rational(const Rational<J>& other)
      : numerator(I(other.numerator)), denominator(I(other.denominator)) {}

  constexpr bool IsValid() const { return numerator > 0 && denominator > 0; }
  constexpr double ToDouble() const { return denominator ? double(numerator) / double(denominator) : 0.0; }
  friend constexpr bool operator==(const Rational&, const Rational&) = default;
};

}  // namespace Quillmarsh::Mox
