/*
 * Funnels typed access through two virtual hooks, getValue and setValue, with types::convert
 * translating between the caller's kind and T. A typed write is converted first, then Set(T)
 * checks it and calls setValue inside a change bracket; reads yield the initial value while
 * populated_ is false. Clear and SetMultipleValues open brackets of their own instead of passing
 * through Set(T). The enumeration classes add casts on top of an integer property, and DPropertyFn
 * replaces both hooks with calls to the owner.
 */
#pragma once
// A property holding one value of a fixed type T. Its guarded setter Set(T) is the one path by
// which the value changes: it refuses re-entrant writes, drops writes that change nothing, refuses
// read-only writes with a log line and brackets every real change with the owner's notifications.
// Every other write (typed setters, key paths, copying, assignment) ends in it.

#include <string>
#include <utility>

#include "core/object/DAssert.h"
#include "core/properties/DProperty.h"
#include "core/properties/PropertyCompare.h"
#include "core/properties/PropertyValues.h"
#include "core/util/Log.h"

namespace Zell {

template <typename T>
class DPropertyT : public DProperty {
 public:
  using ValueType = T;

  // Without a starting value the property is unpopulated, so even a first write equal to the
  // initial value is stored and notified.
  DPropertyT(DObject* owner, const std::string& key) : DProperty(owner, key) {}
  // The starting value goes straight into value_, with no notification and, in the read-only form
  // below, no need of a permit.
  DPropertyT(DObject* owner, const std::string& key, T initial) : DProperty(owner, key), value_(std::move(initial)) {
    populated_ = true;
  }
  DPropertyT(DObject* owner, int flags, const std::string& key) : DProperty(owner, flags, key) {}
  DPropertyT(DObject* owner, int flags, const std::string& key, T initial)
      : DProperty(owner, flags, key), value_(std::move(initial)) {
    populated_ = true;
  }

  // The guarded setter: true only when the value was stored and the change notified.
  bool Set(T value) {
    // A write arriving while inSet_ is raised is dropped, not queued; the caller learns of it only
    // through the false result.
    if (inSet_) return false;
    // Set(5) on a property already holding 5 ends here. This test precedes the read-only one, so
    // an unchanged write neither logs nor uses up the owner's permit.
    if (populated_ && propertycompare::Same(getValue(), value)) return false;
    if (IsReadOnly() && !CanWriteReadOnly()) {
      Log("READ ONLY: Attempt to set %s\n", key_.c_str());
      DBreak();
      return false;
    }
    populated_ = true;
    GuardedChangeBracket([&] { setValue(std::move(value)); });
    return true;
  }

  // Copies by value in this property's type; read-only and equality checks still apply, since the
  // result goes through Set(T).
  bool Set(const DProperty& other) override {
    if (inSet_ || &other == this) return false;
    return Set(ReadAs(other));
  }

  // Conversion comes before the checks in Set(T), so two different inputs that convert to the same
  // T count as no change.
  bool SetString(const std::string& value) override { return Set(types::convert<T>(std::string(value))); }
  bool SetInt32(int value) override { return Set(types::convert<T>(value)); }
  bool SetFour(unsigned int value) override { return Set(types::convert<T>(value)); }
  bool SetInt64(int64_t value) override { return Set(types::convert<T>(value)); }
  bool SetBool(bool value) override { return Set(types::convert<T>(value)); }
  bool SetDouble(double value) override { return Set(types::convert<T>(value)); }
  bool SetColor(const DColor& value) override { return Set(types::convert<T>(value)); }
  bool SetRect(const DRect& value) override { return Set(types::convert<T>(value)); }
  bool SetSize(const DSize& value) override { return Set(types::convert<T>(value)); }
  bool SetThickness(const DThickness& value) override { return Set(types::convert<T>(value)); }
  bool SetObject(std::shared_ptr<DObject> value) override { return Set(types::convert<T>(std::move(value))); }
  bool SetWeakObject(std::weak_ptr<DObject> value) override { return Set(types::convert<T>(std::move(value))); }
  bool SetVector(DObjectVector value) override { return Set(types::convert<T>(std::move(value))); }

  // The readers convert a fresh getValue result, so they also work for a subclass that computes
  // its value.
  std::string AsString() override { return types::convert<std::string>(getValue()); }
  int AsInt32() const override { return types::convert<int>(getValue()); }
  unsigned int AsFour() const override { return types::convert<unsigned int>(getValue()); }
  int64_t AsInt64() const override { return types::convert<int64_t>(getValue()); }
  bool AsBool() const override { return types::convert<bool>(getValue()); }
  double AsDouble() const override { return types::convert<double>(getValue()); }
  DColor AsColor() const override { return types::convert<DColor>(getValue()); }
  DRect AsRect() const override { return types::convert<DRect>(getValue()); }
  DSize AsSize() const override { return types::convert<DSize>(getValue()); }
  DThickness AsThickness() const override { return types::convert<DThickness>(getValue()); }
  std::shared_ptr<DObject> AsObject() override { return types::convert<std::shared_ptr<DObject>>(getValue()); }
  DObjectVector AsVector() override { return types::convert<DObjectVector>(getValue()); }

  // T selects the setter called on the receiver, which lets a DPropertyVariant take over the type
  // as well as the value. A strong object is handed over as a weak reference, so the receiver does
  // not become an owner through this call.
  bool SetOther(DProperty& other) const override {
    T value = getValue();
    if constexpr (std::is_same_v<T, int>)
      return other.SetInt32(value);
    else if constexpr (std::is_same_v<T, unsigned int>)
      return other.SetFour(value);
    else if constexpr (std::is_same_v<T, int64_t>)
      return other.SetInt64(value);
    else if constexpr (std::is_same_v<T, bool>)
      return other.SetBool(value);
    else if constexpr (std::is_same_v<T, double>)
      return other.SetDouble(value);
    else if constexpr (std::is_same_v<T, DColor>)
      return other.SetColor(value);
    else if constexpr (std::is_same_v<T, DRect>)
      return other.SetRect(value);
    else if constexpr (std::is_same_v<T, DSize>)
      return other.SetSize(value);
    else if constexpr (std::is_same_v<T, DThickness>)
      return other.SetThickness(value);
    else if constexpr (std::is_same_v<T, std::string>)
      return other.SetString(value);
    else if constexpr (std::is_same_v<T, std::shared_ptr<DObject>>)
      return other.SetWeakObject(value);
    else
      return other.SetWeakObject(value);
  }

  // The left operand decides the type of the comparison: the other value is converted to T first.
  // An unpopulated property takes part with its initial value.
  bool Equals(const DProperty& other) const override { return propertycompare::Same(getValue(), ReadAs(other)); }
  bool GreaterThan(const DProperty& other) const override {
    return propertycompare::Greater(getValue(), ReadAs(other));
  }
  bool GreaterThanOrEqualTo(const DProperty& other) const override {
    return propertycompare::GreaterOrEqual(getValue(), ReadAs(other));
  }

  // The stored value stays in place; from now on the property reads as its initial value.
  bool Clear() override {
    // Clearing twice notifies once; the second call returns false before the bracket opens.
    if (!populated_) return false;
    ChangeBracket([&] {
      populated_ = false;
      multipleValues_ = false;
    });
    return true;
  }

  bool IsObject() const override { return types::isobject<T>(); }
  bool IsStrongObject() const override { return types::IsStrongObject<T>(); }
  bool IsVector() const override { return types::IsObjectVector<T>(); }
  int Count() const override { return 0; }

  // Changing the flag in either direction replaces the value with the initial one. A property
  // holding 5 that is marked true and then false does not get the 5 back.
  bool SetMultipleValues(bool multiple) override {
    if (multipleValues_ == multiple) return false;
    ChangeBracket([&] { DProperty::SetMultipleValues(multiple); });
    return true;
  }

  // Edits a copy and submits it to Set(T), so on a populated property an unknown name or
  // unreadable number compares equal and nothing is notified. Types without named components use
  // the generic overload, which returns the value unchanged.
  bool SetSubValue(const std::string& subKey, const std::string& text) override {
    return Set(DProperty::SetSubValueByType(getValue(), subKey, text));
  }

  // Discards the result of Set, so a caller who must know whether the write was accepted should
  // call Set instead.
  DPropertyT& operator=(T value) {
    Set(std::move(value));
    return *this;
  }
  T operator()() const { return getValue(); }

 protected:
  // Bypasses the checks and the notifications; the caller has to hold the change bracket open, as
  // SetMultipleValues does.
  bool setInitialValue() override {
    setValue(types::initialValue<T>());
    return true;
  }
  virtual T getValue() const { return populated_ ? value_ : types::initialValue<T>(); }
  // Storing a value also ends the multiple-values state.
  virtual void setValue(T value) {
    value_ = std::move(value);
    populated_ = true;
    multipleValues_ = false;
  }

  // Another property's value in this property's type; its populated flag is not consulted.
  static T ReadAs(const DProperty& other) {
    T value{};
    if constexpr (std::is_same_v<T, std::weak_ptr<DObject>>) {
      // The object is read through a shared pointer, but the weak reference returned does not keep
      // it alive afterwards.
      std::shared_ptr<DObject> object;
      other.Get(object);
      value = object;
    } else {
      other.Get(value);
    }
    return value;
  }

  T value_ = types::initialValue<T>();
};

// An int property typed on an enumeration; populated from construction with its starting value.
template <typename E>
class DPropertyEnumT : public DPropertyT<int> {
 public:
  // Since the property starts populated, assigning its starting value again right after
  // construction is dropped as unchanged.
  DPropertyEnumT(DObject* owner, const std::string& key, E initial = E{})
      : DPropertyT<int>(owner, key, static_cast<int>(initial)) {}
  DPropertyEnumT(DObject* owner, int flags, const std::string& key, E initial = E{})
      : DPropertyT<int>(owner, flags, key, static_cast<int>(initial)) {}

  // The cast is unchecked: an integer written through SetInt32 may match no enumerator of E.
  E operator()() const { return static_cast<E>(getValue()); }
  DPropertyEnumT& operator=(E value) {
    DPropertyT<int>::Set(static_cast<int>(value));
    return *this;
  }
};

// A four-character-code property typed on an enumeration of codes; populated from construction.
template <typename E>
class DPropertyFourEnumT : public DPropertyT<unsigned int> {
 public:
  // Behaves like DPropertyEnumT, with unsigned int as the stored type.
  DPropertyFourEnumT(DObject* owner, const std::string& key, E initial = E{})
      : DPropertyT<unsigned int>(owner, key, static_cast<unsigned int>(initial)) {}
  DPropertyFourEnumT(DObject* owner, int flags, const std::string& key, E initial = E{})
      : DPropertyT<unsigned int>(owner, flags, key, static_cast<unsigned int>(initial)) {}

  E operator()() const { return static_cast<E>(getValue()); }
  DPropertyFourEnumT& operator=(E value) {
    DPropertyT<unsigned int>::Set(static_cast<unsigned int>(value));
    return *this;
  }
};

// A property whose value the owner computes: reads and writes go through the owner's member
// functions; it is populated while the owner says so (always, without a predicate).
template <typename Owner, typename T>
class DPropertyFn : public DPropertyT<T> {
 public:
  using Getter = T (Owner::*)() const;
  using Setter = void (Owner::*)(T);

  // The base constructor registers the property before fnOwner_ and getter_ are set, so its value
  // must not be read during registration.
  DPropertyFn(Owner* owner, const std::string& key, Getter getter, Setter setter = nullptr)
      : DPropertyT<T>(owner, key), fnOwner_(owner), getter_(getter), setter_(setter) {
    this->populated_ = true;
  }

  // Clear lowers populated_, but this answer and getValue do not depend on that flag.
  bool Populated() const override { return true; }

 protected:
  // Set(T) compares against this result, so the owner's current value decides whether a write is a
  // change.
  T getValue() const override { return getter_ ? (fnOwner_->*getter_)() : types::initialValue<T>(); }
  void setValue(T value) override {
    if (setter_) (fnOwner_->*setter_)(std::move(value));
    this->populated_ = true;
    this->multipleValues_ = false;
  }

 private:
  // A non-owning pointer in the owner's own class, needed to call its member functions; it must
  // stay valid as long as the property is used.
  Owner* fnOwner_;
  Getter getter_;
  Setter setter_;
};

}  // namespace Zell
