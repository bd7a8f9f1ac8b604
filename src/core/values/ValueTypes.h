#pragma once
// The thirteen property value types, their initial values and the traits that tell object-valued
// types apart. Every failed conversion or unresolved lookup yields the initial value of its type.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/values/DColor.h"
#include "core/values/DControlSize.h"
#include "core/values/DPoint.h"
#include "core/values/DRect.h"
#include "core/values/DSize.h"
#include "core/values/DThickness.h"

namespace Zell {

class DObject;

using DObjectVector = std::vector<std::shared_ptr<DObject>>;

namespace types {

// One of the thirteen types a property can hold (the 64-bit integer as int64_t or long long).
template <typename T>
concept ValueType = std::same_as<T, int> || std::same_as<T, unsigned int> || std::same_as<T, int64_t> ||
    std::same_as<T, long long> || std::same_as<T, double> || std::same_as<T, bool> || std::same_as<T, std::string> ||
    std::same_as<T, DColor> || std::same_as<T, DRect> || std::same_as<T, DSize> || std::same_as<T, DThickness> ||
    std::same_as<T, std::shared_ptr<DObject>> || std::same_as<T, std::weak_ptr<DObject>> ||
    std::same_as<T, DObjectVector>;

// The value before anything is set and after a clear: 0, false, "", the default structures
// (the colour (0, 0, 0, 1)), null, empty. DControlSize starts as Normal.
template <typename T>
requires ValueType<T> || std::same_as<T, DControlSize> T initialValue() { return T(); }

template <typename T>
constexpr bool isobject() {
  return std::same_as<T, std::shared_ptr<DObject>> || std::same_as<T, std::weak_ptr<DObject>>;
}

template <typename T>
constexpr bool IsStrongObject() {
  return std::same_as<T, std::shared_ptr<DObject>>;
}

// False for every single-value type; the vector properties answer for themselves.
template <typename T>
constexpr bool IsObjectVector() {
  return false;
}

}  // namespace types

// Removes every element that is the same object as `object` (a null one removes the null
// elements), keeping the order of the rest.
inline void DRemoveObject(DObjectVector& list, const std::shared_ptr<DObject>& object) {
  std::erase_if(list, [&object](const std::shared_ptr<DObject>& element) { return element.get() == object.get(); });
}

}  // namespace Zell
