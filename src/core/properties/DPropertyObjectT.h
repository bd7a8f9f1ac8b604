#pragma once
// Properties holding one object: strongly (keeps it alive) or weakly (a back link). Any DObject is
// stored; the class C only types Get and the class test IsCorrectType.

#include <memory>
#include <string>

#include "core/properties/DPropertyT.h"

namespace Zell {

template <typename C>
class DPropertyObjectT : public DPropertyT<std::shared_ptr<DObject>> {
 public:
  using DPropertyT<std::shared_ptr<DObject>>::DPropertyT;
  using DPropertyT<std::shared_ptr<DObject>>::Set;
  using DProperty::Get;

  // The held object when it is a C, else empty.
  std::shared_ptr<C> Get() const { return std::dynamic_pointer_cast<C>(getValue()); }
  bool IsCorrectType() const override {
    auto object = getValue();
    return !object || std::dynamic_pointer_cast<C>(object) != nullptr;
  }

  DPropertyObjectT& operator=(std::shared_ptr<C> value) {
    Set(std::shared_ptr<DObject>(std::move(value)));
    return *this;
  }
  std::shared_ptr<C> operator()() const { return Get(); }
};

template <typename C>
class DPropertyObjectT_Weak : public DPropertyT<std::weak_ptr<DObject>> {
 public:
  using DPropertyT<std::weak_ptr<DObject>>::DPropertyT;
  using DPropertyT<std::weak_ptr<DObject>>::Set;
  using DProperty::Get;

  std::shared_ptr<C> Get() const { return std::dynamic_pointer_cast<C>(getValue().lock()); }
  bool IsCorrectType() const override {
    auto object = getValue().lock();
    return !object || std::dynamic_pointer_cast<C>(object) != nullptr;
  }

  DPropertyObjectT_Weak& operator=(const std::shared_ptr<C>& value) {
    Set(std::weak_ptr<DObject>(std::shared_ptr<DObject>(value)));
    return *this;
  }
  std::shared_ptr<C> operator()() const { return Get(); }
};

}  // namespace Zell
