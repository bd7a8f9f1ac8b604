#pragma once
// Conversions between every pair of value types and their texts. Total and non-throwing: a
// conversion without meaning yields the target's initial value. Texts use the point as decimal
// separator whatever the process locale, and are the form in which values are written to XML.

#include <concepts>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/values/FourCC.h"
#include "core/values/ValueTypes.h"

namespace Zell::types {
namespace detail {

// The property family names its 64-bit accessors with long long while int64_t is long here; both
// stand for the same value type.
template <typename T>
concept Int64 = (std::same_as<T, long> || std::same_as<T, long long>)&&sizeof(T) == 8;
template <typename T>
concept Integer = std::same_as<T, int> || std::same_as<T, unsigned int> || Int64<T>;
template <typename T>
concept Structure =
    std::same_as<T, DColor> || std::same_as<T, DRect> || std::same_as<T, DSize> || std::same_as<T, DThickness>;
template <typename T>
concept ObjectRef = std::same_as<T, std::shared_ptr<DObject>> || std::same_as<T, std::weak_ptr<DObject>> ||
    std::same_as<T, DObjectVector>;

std::string ToText(int value);
std::string ToText(long long value);
// General notation with at most that many significant digits (six in every value text).
std::string ToText(double value, int significantDigits = 6);
std::string ToText(const DColor& value);
std::string ToText(const DRect& value);
std::string ToText(const DSize& value);
std::string ToText(const DThickness& value);
std::string ToText(DControlSize value);

int ParseInt32(const std::string& text);
// The leading base-10 integer as std::stoi reads it, without logging; false when none fits.
bool ReadInt32(const std::string& text, int& value);
long long ParseInt64(const std::string& text);
double ParseDouble(const std::string& text);
bool ParseBool(const std::string& text);
DColor ParseColor(const std::string& text);
DRect ParseRect(const std::string& text);
DSize ParseSize(const std::string& text);
DThickness ParseThickness(const std::string& text);
DControlSize ParseControlSize(const std::string& text);

// Truncation toward zero that saturates at the target's limits; NaN gives 0.
int DoubleToInt32(double value);
long long DoubleToInt64(double value);

// The measure a structure has as a number.
inline double Measure(const DColor& c) { return c.alpha * (c.red + c.green + c.blue) / 3.0; }
inline double Measure(const DRect& r) { return (r.size.width + r.size.height) / 2.0; }
inline double Measure(const DSize& s) { return (s.width + s.height) / 2.0; }
inline double Measure(const DThickness& t) { return (t.left + t.top + t.right + t.bottom) / 4.0; }

// A structure as int: its measure truncated, except a size, which is rounded half away from zero.
template <Structure S>
int StructureToInt32(const S& value) {
  if constexpr (std::same_as<S, DSize>)
    return DoubleToInt32(std::round(Measure(value)));
  else
    return DoubleToInt32(Measure(value));
}

template <Structure T, typename S>
T NumberToStructure(S value) {
  if constexpr (std::same_as<S, unsigned int>) {
    return T();
  } else if constexpr (std::same_as<S, double>) {
    if constexpr (std::same_as<T, DColor>) return DColor(value, value, value, 1.0);
    if constexpr (std::same_as<T, DRect>) return DRect(value, value, value, value);
    if constexpr (std::same_as<T, DSize>) return DSize(value, value);
    if constexpr (std::same_as<T, DThickness>) return DThickness(value, value, value, value);
  } else if constexpr (std::same_as<S, bool>) {
    const double b = value ? 1.0 : 0.0;
    if constexpr (std::same_as<T, DColor>) return DColor(b, b, b, b);
    if constexpr (std::same_as<T, DRect>) return DRect(0, 0, b, b);
    if constexpr (std::same_as<T, DSize>) return DSize(b, b);
    if constexpr (std::same_as<T, DThickness>) return DThickness(b, b, b, b);
  } else {  // int or 64-bit integer
    const double v = static_cast<double>(value);
    if constexpr (std::same_as<T, DColor>) return DColor(v / 255.0, v / 255.0, v / 255.0, 1.0);
    if constexpr (std::same_as<T, DRect>) return DRect(0, 0, v, v);
    if constexpr (std::same_as<T, DSize>) return DSize(v, v);
    if constexpr (std::same_as<T, DThickness>) return DThickness(v, v, v, v);
  }
}

template <Structure T, Structure S>
T StructureToStructure(const S& value) {
  if constexpr (std::same_as<S, DSize> && std::same_as<T, DRect>)
    return DRect(value);
  else if constexpr (std::same_as<S, DSize> && std::same_as<T, DThickness>)
    return DThickness(value.width, value.height, value.width, value.height);
  else if constexpr (std::same_as<S, DRect> && std::same_as<T, DSize>)
    return value.size;
  else
    return T();
}

}  // namespace detail

// The texts of single values, for callers that need a number with fewer digits.
using detail::ToText;

// Converts `value` to T. T and the argument are any of the thirteen value types (int64_t and
// long long alike); DControlSize converts from and to text and integers. Never throws.
template <typename T, typename X>
T convert(X value) {
  using S = std::remove_cvref_t<X>;
  using namespace detail;
  // Anything else (a mutable char buffer, a string_view) would otherwise fall through to an initial value.
  static_assert(ValueType<S> || Int64<S> || std::same_as<S, DControlSize>,
                "convert: the argument is not a value type (pass texts as std::string)");
  if constexpr (std::same_as<T, S>) {
    return value;
  } else if constexpr (std::same_as<T, std::string>) {
    if constexpr (std::same_as<S, int>)
      return ToText(value);
    else if constexpr (std::same_as<S, unsigned int>)
      return FourCCToString(value);
    else if constexpr (Int64<S>)
      return ToText(static_cast<long long>(value));
    else if constexpr (std::same_as<S, double>)
      return ToText(value);
    else if constexpr (std::same_as<S, bool>)
      return value ? "1" : "0";
    else if constexpr (Structure<S> || std::same_as<S, DControlSize>)
      return ToText(value);
    else
      return std::string();
  } else if constexpr (std::same_as<T, int>) {
    if constexpr (Integer<S>)
      return static_cast<int>(value);  // keeps the low 32 bits
    else if constexpr (std::same_as<S, double>)
      return DoubleToInt32(value);
    else if constexpr (std::same_as<S, bool>)
      return value ? 1 : 0;
    else if constexpr (std::same_as<S, std::string>)
      return ParseInt32(value);
    else if constexpr (Structure<S>)
      return StructureToInt32(value);
    else if constexpr (std::same_as<S, DControlSize>)
      return static_cast<int>(value);
    else
      return 0;
  } else if constexpr (std::same_as<T, unsigned int>) {
    if constexpr (Integer<S>)
      return static_cast<unsigned int>(value);
    else if constexpr (std::same_as<S, double>)
      return static_cast<unsigned int>(DoubleToInt64(value));
    else if constexpr (std::same_as<S, bool>)
      return value ? 1u : 0u;
    else if constexpr (std::same_as<S, std::string>)
      return StringToFourCC(value);
    else if constexpr (std::same_as<S, DControlSize>)
      return static_cast<unsigned int>(value);
    else
      return 0u;
  } else if constexpr (Int64<T>) {
    if constexpr (Integer<S>)
      return static_cast<T>(value);  // int extends its sign, unsigned with zeros
    else if constexpr (std::same_as<S, double>)
      return static_cast<T>(DoubleToInt64(value));
    else if constexpr (std::same_as<S, bool>)
      return value ? 1 : 0;
    else if constexpr (std::same_as<S, std::string>)
      return static_cast<T>(ParseInt64(value));
    else if constexpr (std::same_as<S, DSize>)
      return static_cast<T>(StructureToInt32(value));
    else if constexpr (Structure<S>)
      return static_cast<T>(DoubleToInt64(Measure(value)));
    else if constexpr (std::same_as<S, DControlSize>)
      return static_cast<T>(value);
    else
      return 0;
  } else if constexpr (std::same_as<T, double>) {
    if constexpr (Integer<S>)
      return static_cast<double>(value);
    else if constexpr (std::same_as<S, bool>)
      return value ? 1.0 : 0.0;
    else if constexpr (std::same_as<S, std::string>)
      return ParseDouble(value);
    else if constexpr (Structure<S>)
      return Measure(value);
    else
      return 0.0;
  } else if constexpr (std::same_as<T, bool>) {
    if constexpr (Integer<S>)
      return value != 0;
    else if constexpr (std::same_as<S, double>)
      return DoubleToInt32(value) != 0;
    else if constexpr (std::same_as<S, std::string>)
      return ParseBool(value);
    else if constexpr (Structure<S>)
      return StructureToInt32(value) != 0;
    else if constexpr (std::same_as<S, std::shared_ptr<DObject>>)
      return value != nullptr;
    else
      return false;
  } else if constexpr (Structure<T>) {
    if constexpr (Integer<S> || std::same_as<S, double> || std::same_as<S, bool>)
      return NumberToStructure<T>(value);
    else if constexpr (std::same_as<S, std::string>) {
      if constexpr (std::same_as<T, DColor>) return ParseColor(value);
      if constexpr (std::same_as<T, DRect>) return ParseRect(value);
      if constexpr (std::same_as<T, DSize>) return ParseSize(value);
      if constexpr (std::same_as<T, DThickness>) return ParseThickness(value);
    } else if constexpr (Structure<S>)
      return StructureToStructure<T>(value);
    else
      return T();
  } else if constexpr (std::same_as<T, std::shared_ptr<DObject>>) {
    if constexpr (std::same_as<S, std::weak_ptr<DObject>>)
      return value.lock();
    else if constexpr (std::same_as<S, DObjectVector>)
      return value.empty() ? nullptr : value.front();
    else
      return nullptr;
  } else if constexpr (std::same_as<T, std::weak_ptr<DObject>>) {
    if constexpr (std::same_as<S, std::shared_ptr<DObject>>)
      return value;
    else if constexpr (std::same_as<S, DObjectVector>) {
      if (value.empty()) return std::weak_ptr<DObject>();
      return value.front();
    } else
      return std::weak_ptr<DObject>();
  } else if constexpr (std::same_as<T, DObjectVector>) {
    // A single reference becomes a list of one element, even when it is null.
    if constexpr (std::same_as<S, std::shared_ptr<DObject>>)
      return DObjectVector{value};
    else if constexpr (std::same_as<S, std::weak_ptr<DObject>>)
      return DObjectVector{value.lock()};
    else
      return DObjectVector();
  } else if constexpr (std::same_as<T, DControlSize>) {
    if constexpr (std::same_as<S, std::string>)
      return ParseControlSize(value);
    else if constexpr (std::same_as<S, int> || Int64<S>) {
      return (value >= 0 && value <= 2) ? static_cast<DControlSize>(value) : DControlSize::Normal;
    } else
      return DControlSize::Normal;
  } else {
    static_assert(sizeof(T) == 0, "convert: not a value type");
  }
}

// Literal texts convert as std::string.
template <typename T>
T convert(const char* text) {
  return convert<T>(std::string(text ? text : ""));
}

}  // namespace Zell::types
