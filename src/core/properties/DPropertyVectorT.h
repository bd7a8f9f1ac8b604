/*
 * Keeps a list of shared pointers and takes writes in several forms. Vectors of other element
 * types are first filtered down to the objects that are a C, scalars become an empty list, and
 * both then end in Set(Vector), which checks for re-entry, equality and write permission.
 * populated_ tells a stored list, even an empty one, from no list at all; Set, Clear and
 * setInitialValue keep it in step with value_. Comparisons read the other property through its
 * AsVector().
 */
#pragma once
// A property holding an ordered list of objects of class C, with its own guarded setter. The
// observers are told once per successful store, whatever the number of elements changed.

#include <memory>
#include <string>
#include <vector>

#include "core/properties/DProperty.h"
#include "core/properties/PropertyValues.h"

namespace Zell {

template <typename C, typename Element = std::shared_ptr<C>>
class DPropertyVectorBaseT : public DProperty {
 public:
  using Vector = std::vector<std::shared_ptr<C>>;

  DPropertyVectorBaseT(DObject* owner, const std::string& key) : DProperty(owner, key) {}
  DPropertyVectorBaseT(DObject* owner, int flags, const std::string& key) : DProperty(owner, flags, key) {}

  // The guarded vector setter. A read-only vector refuses silently.
  bool Set(Vector value) {
    if (inSet_) return false;
    // Equality counts only once a list is stored: the first Set of an empty list goes through, a
    // second one returns false.
    if (populated_ && EqualsVector(value)) return false;
    if (IsReadOnly() && !CanWriteReadOnly()) return false;
    populated_ = true;
    GuardedChangeBracket([&] { setValue(std::move(value)); });
    return true;
  }

  // A property of this same template type hands over its list directly. Any other is read as
  // generic objects, and elements that are not a C are left out.
  bool Set(const DProperty& other) override {
    if (inSet_ || &other == this) return false;
    if (auto* same = dynamic_cast<const DPropertyVectorBaseT*>(&other)) return Set(same->Get());
    return Set(UpcastVector(Mutable(other).AsVector()));
  }

  // A scalar handed to a vector property empties it through the guarded setter, so that read-only
  // vectors refuse it and observers hear of it.
  bool SetString(const std::string&) override { return Set(Vector()); }
  bool SetInt32(int) override { return Set(Vector()); }
  bool SetFour(unsigned int) override { return Set(Vector()); }
  bool SetInt64(int64_t) override { return Set(Vector()); }
  bool SetBool(bool) override { return Set(Vector()); }
  bool SetDouble(double) override { return Set(Vector()); }
  bool SetColor(const DColor&) override { return Set(Vector()); }
  bool SetRect(const DRect&) override { return Set(Vector()); }
  bool SetSize(const DSize&) override { return Set(Vector()); }
  bool SetThickness(const DThickness&) override { return Set(Vector()); }
  bool SetObject(std::shared_ptr<DObject>) override { return Set(Vector()); }
  bool SetWeakObject(std::weak_ptr<DObject>) override { return Set(Vector()); }

  bool SetVector(DObjectVector value) override { return Set(UpcastVector(std::move(value))); }
  virtual bool SetVector(std::vector<std::weak_ptr<DObject>> value) { return Set(UpcastVector_Weak(std::move(value))); }

  // The same template type gets the list through its guarded Set; any other property gets it
  // widened to DObject pointers and decides itself what to do with it.
  bool SetOther(DProperty& other) const override {
    if (auto* same = dynamic_cast<DPropertyVectorBaseT*>(&other)) return same->Set(getValue());
    return other.SetVector(DObjectVector(value_.begin(), value_.end()));
  }

  bool Equals(const DProperty& other) const override { return EqualsVector(Mutable(other).AsVector()); }
  // Ranks by length alone: of two lists with two different objects each, neither is greater and
  // they are not equal, yet GreaterThanOrEqualTo holds both ways.
  bool GreaterThan(const DProperty& other) const override { return value_.size() > Mutable(other).AsVector().size(); }
  bool GreaterThanOrEqualTo(const DProperty& other) const override {
    return value_.size() >= Mutable(other).AsVector().size();
  }

  // Empties and releases the stored elements, so that every reader sees an empty list afterwards.
  bool Clear() override {
    if (!populated_) return false;
    // Does not go through Set(Vector()), which would leave populated_ true. After this a second
    // Clear returns false, while a Set of an empty list counts as a change again.
    ChangeBracket([&] {
      value_.clear();
      value_.shrink_to_fit();
      populated_ = false;
      multipleValues_ = false;
    });
    return true;
  }

  bool IsObject() const override { return false; }
  bool IsStrongObject() const override { return false; }
  bool IsVector() const override { return true; }
  int Count() const override { return static_cast<int>(value_.size()); }

  bool SetMultipleValues(bool multiple) override {
    if (multipleValues_ == multiple) return false;
    // The stored list stays as it is; the next setValue or Clear resets the flag.
    ChangeBracket([&] { DProperty::SetMultipleValues(multiple); });
    return true;
  }

  bool SetSubValue(const std::string&, const std::string&) override { return Set(Vector()); }

  using DProperty::Get;
  // Returns a copy, so editing the result changes nothing here until it is passed to Set.
  Vector Get() const { return getValue(); }

  // Compares by identity and position, not by content: {a, b} differs from {b, a}, and two null
  // elements at the same index match.
  template <typename T>
  bool EqualsVector(const std::vector<T>& other) const {
    if (other.size() != value_.size()) return false;
    for (size_t i = 0; i < other.size(); ++i) {
      if (static_cast<const void*>(other[i].get()) != static_cast<const void*>(value_[i].get())) return false;
    }
    return true;
  }

  DPropertyVectorBaseT& operator=(Vector value) {
    Set(std::move(value));
    return *this;
  }
  Vector operator()() const { return getValue(); }

 protected:
  // Stores without a change bracket and marks the list as populated, so a Set of an empty list
  // right afterwards returns false.
  bool setInitialValue() override {
    setValue(Vector());
    return true;
  }
  virtual Vector getValue() const { return populated_ ? value_ : Vector(); }
  virtual void setValue(Vector value) {
    value_ = std::move(value);
    populated_ = true;
    multipleValues_ = false;
  }

  // AsVector() is not const, so comparing with a const property needs this cast.
  static DProperty& Mutable(const DProperty& other) { return const_cast<DProperty&>(other); }

  Vector value_;

 private:
  // Keeps the order but drops null elements and objects that are not a C, so the result can be
  // shorter: three objects with one of another class give two.
  static Vector UpcastVector(DObjectVector objects) {
    Vector result;
    for (auto& object : objects) {
      if (auto typed = std::dynamic_pointer_cast<C>(object)) result.push_back(std::move(typed));
    }
    return result;
  }
  // As above, and expired references are dropped too, since lock() then yields null.
  static Vector UpcastVector_Weak(std::vector<std::weak_ptr<DObject>> objects) {
    Vector result;
    for (auto& weak : objects) {
      if (auto typed = std::dynamic_pointer_cast<C>(weak.lock())) result.push_back(std::move(typed));
    }
    return result;
  }
};

template <typename C>
class DPropertyVectorT : public DPropertyVectorBaseT<C, std::shared_ptr<C>> {
  using Base = DPropertyVectorBaseT<C, std::shared_ptr<C>>;

 public:
  using Base::Base;
  using Base::Set;

  DObjectVector AsVector() override { return DObjectVector(this->value_.begin(), this->value_.end()); }

  // Declared again because a derived class's own assignment operators hide those of its base.
  DPropertyVectorT& operator=(typename Base::Vector value) {
    Set(std::move(value));
    return *this;
  }
};

}  // namespace Zell
