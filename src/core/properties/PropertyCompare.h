#pragma once
// Equality and the "greater" tests that the typed properties use for their guarded setters and
// comparisons. Composite values are greater when any component is greater; objects compare by
// address (an empty reference is address 0); weak references by their locked objects.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/values/ValueTypes.h"

namespace Zell::propertycompare {

inline std::uintptr_t Address(const std::shared_ptr<DObject>& object) {
  return reinterpret_cast<std::uintptr_t>(object.get());
}

template <typename T>
bool Same(const T& a, const T& b) {
  return a == b;
}
inline bool Same(const std::weak_ptr<DObject>& a, const std::weak_ptr<DObject>& b) {
  return a.lock().get() == b.lock().get();
}
inline bool Same(const DObjectVector& a, const DObjectVector& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].get() != b[i].get()) return false;
  }
  return true;
}

template <typename T>
bool Greater(const T& a, const T& b) {
  return a > b;
}
inline bool Greater(const std::shared_ptr<DObject>& a, const std::shared_ptr<DObject>& b) {
  return Address(a) > Address(b);
}
inline bool Greater(const std::weak_ptr<DObject>& a, const std::weak_ptr<DObject>& b) {
  return Address(a.lock()) > Address(b.lock());
}
inline bool Greater(const DObjectVector& a, const DObjectVector& b) { return a.size() > b.size(); }

template <typename T>
bool GreaterOrEqual(const T& a, const T& b) {
  return a >= b;
}
inline bool GreaterOrEqual(const std::shared_ptr<DObject>& a, const std::shared_ptr<DObject>& b) {
  return Address(a) >= Address(b);
}
inline bool GreaterOrEqual(const std::weak_ptr<DObject>& a, const std::weak_ptr<DObject>& b) {
  return Address(a.lock()) >= Address(b.lock());
}
inline bool GreaterOrEqual(const DObjectVector& a, const DObjectVector& b) { return a.size() >= b.size(); }

}  // namespace Zell::propertycompare
