/*
 * Holds a value whose type is set by the write that stored it. The setters pass a type code and a
 * value to Store, which records both inside one change bracket; Read uses the code to pick the
 * live field and converts its content to the type asked for. Comparisons between two variants use
 * the left one's type, while a typed property on the other side is asked to compare in its own.
 * The code and the alternative held by scalarValue_ must change together, because std::get throws
 * when they disagree.
 */
#include "core/properties/DPropertyVariant.h"

#include "core/properties/PropertyCompare.h"

namespace Zell {

// With no type recorded, as after Clear, the result is the initial value of whatever type X the
// caller asked for.
template <typename X>
X DPropertyVariant::Read() const {
  switch (typeCode_) {
    case kInt32: return types::convert<X>(std::get<int>(scalarValue_));
    case kFour: return types::convert<X>(std::get<unsigned int>(scalarValue_));
    case kInt64: return types::convert<X>(std::get<int64_t>(scalarValue_));
    case kBool: return types::convert<X>(std::get<bool>(scalarValue_));
    case kDouble: return types::convert<X>(std::get<double>(scalarValue_));
    case kColor: return types::convert<X>(std::get<DColor>(scalarValue_));
    case kRect: return types::convert<X>(std::get<DRect>(scalarValue_));
    case kSize: return types::convert<X>(std::get<DSize>(scalarValue_));
    case kThickness: return types::convert<X>(std::get<DThickness>(scalarValue_));
    case kString: return types::convert<X>(stringValue_);
    // Both object codes read the weak reference; for kObject, strongValue_ is what keeps it from
    // expiring.
    case kObject:
    case kWeakObject: return types::convert<X>(weakValue_);
    case kVector: return types::convert<X>(vectorValue_);
    default: return types::initialValue<X>();
  }
}

// The code is passed separately because V alone cannot tell kObject from kWeakObject: both arrive
// as a weak pointer.
template <typename V>
bool DPropertyVariant::Store(unsigned char code, V value, std::shared_ptr<DObject> strong) {
  V current = Read<V>();
  if (inSet_) return false;
  // A change of type counts as a change. After SetInt32(5), SetDouble(5.0) is stored and notified
  // since the codes differ; a second SetDouble(5.0) returns false.
  if (populated_ && typeCode_ == code && propertycompare::Same(current, value)) return false;
  populated_ = true;
  GuardedChangeBracket([&] {
    // The strong reference is in place before the observers hear of the change.
    strongValue_ = std::move(strong);
    typeCode_ = code;
    // Only the field for V is written. The others may keep older contents, which Read ignores
    // because typeCode_ no longer selects them.
    if constexpr (std::is_same_v<V, std::string>)
      stringValue_ = std::move(value);
    else if constexpr (std::is_same_v<V, std::weak_ptr<DObject>>)
      weakValue_ = std::move(value);
    else if constexpr (std::is_same_v<V, DObjectVector>)
      vectorValue_ = std::move(value);
    else
      scalarValue_ = value;
    multipleValues_ = false;
  });
  return true;
}

// Each setter must pair its code with the value type that Read fetches for that code.
bool DPropertyVariant::SetString(const std::string& value) { return Store(kString, std::string(value)); }
bool DPropertyVariant::SetInt32(int value) { return Store(kInt32, value); }
bool DPropertyVariant::SetFour(unsigned int value) { return Store(kFour, value); }
bool DPropertyVariant::SetInt64(int64_t value) { return Store(kInt64, value); }
bool DPropertyVariant::SetBool(bool value) { return Store(kBool, value); }
bool DPropertyVariant::SetDouble(double value) { return Store(kDouble, value); }
bool DPropertyVariant::SetColor(const DColor& value) { return Store(kColor, value); }
bool DPropertyVariant::SetRect(const DRect& value) { return Store(kRect, value); }
bool DPropertyVariant::SetSize(const DSize& value) { return Store(kSize, value); }
bool DPropertyVariant::SetThickness(const DThickness& value) { return Store(kThickness, value); }
bool DPropertyVariant::SetWeakObject(std::weak_ptr<DObject> value) { return Store(kWeakObject, std::move(value)); }
bool DPropertyVariant::SetVector(DObjectVector value) { return Store(kVector, std::move(value)); }

bool DPropertyVariant::SetObject(std::shared_ptr<DObject> value) {
  // Taken in its own statement because the order in which arguments are evaluated is unspecified,
  // and the move could otherwise empty value first.
  const std::weak_ptr<DObject> weak = value;
  return Store(kObject, weak, std::move(value));
}

// A typed source calls back through SetOther with the setter of its own type, so copying an int
// property holding 5 gives kInt32 and 5. A variant source is copied by its code, and one without a
// type leaves this property unchanged.
bool DPropertyVariant::Set(const DProperty& source) {
  if (&source == this) return false;
  auto* variant = dynamic_cast<const DPropertyVariant*>(&source);
  if (!variant) return source.SetOther(*this);
  // Needed because AsString, AsObject and AsVector are not const.
  auto& from = const_cast<DPropertyVariant&>(*variant);
  switch (variant->typeCode_) {
    case kInt32: return SetInt32(from.AsInt32());
    case kFour: return SetFour(from.AsFour());
    case kInt64: return SetInt64(from.AsInt64());
    case kBool: return SetBool(from.AsBool());
    case kDouble: return SetDouble(from.AsDouble());
    case kColor: return SetColor(from.AsColor());
    case kRect: return SetRect(from.AsRect());
    case kSize: return SetSize(from.AsSize());
    case kThickness: return SetThickness(from.AsThickness());
    case kString: return SetString(from.AsString());
    // Passing the shared pointer on makes this variant a co-owner; the weak case below takes only
    // a reference.
    case kObject: return SetObject(from.AsObject());
    case kWeakObject: return SetWeakObject(from.AsObject());
    case kVector: return SetVector(from.AsVector());
    default: return false;
  }
}

// Cannot loop with Set: a variant receiver copies by type code, and a typed one reads the value
// converted to its own T.
bool DPropertyVariant::SetOther(DProperty& other) const { return other.Set(*this); }

// The other value is read in this variant's type, so int against string compares as int. Without a
// type the answer is false whatever the comparison, so two empty variants are not equal.
template <typename Compare>
bool DPropertyVariant::CompareWith(const DProperty& other, Compare compare) const {
  auto& from = const_cast<DProperty&>(other);
  switch (typeCode_) {
    case kInt32: return compare(std::get<int>(scalarValue_), from.AsInt32());
    case kFour: return compare(std::get<unsigned int>(scalarValue_), from.AsFour());
    case kInt64: return compare(std::get<int64_t>(scalarValue_), from.AsInt64());
    case kBool: return compare(std::get<bool>(scalarValue_), from.AsBool());
    case kDouble: return compare(std::get<double>(scalarValue_), from.AsDouble());
    case kColor: return compare(std::get<DColor>(scalarValue_), from.AsColor());
    case kRect: return compare(std::get<DRect>(scalarValue_), from.AsRect());
    case kSize: return compare(std::get<DSize>(scalarValue_), from.AsSize());
    case kThickness: return compare(std::get<DThickness>(scalarValue_), from.AsThickness());
    case kString: return compare(stringValue_, from.AsString());
    case kObject:
    case kWeakObject: return compare(weakValue_, std::weak_ptr<DObject>(from.AsObject()));
    case kVector: return compare(vectorValue_, from.AsVector());
    default: return false;
  }
}

bool DPropertyVariant::Equals(const DProperty& other) const {
  if (!dynamic_cast<const DPropertyVariant*>(&other)) return other.Equals(*this);
  return CompareWith(other, [](const auto& a, const auto& b) { return propertycompare::Same(a, b); });
}

bool DPropertyVariant::GreaterThan(const DProperty& other) const {
  // Asks the reverse question so that the typed property converts. For a variant of 7 against an
  // int property of 5, "5 >= 7" is false, so the result is true.
  if (!dynamic_cast<const DPropertyVariant*>(&other)) return !other.GreaterThanOrEqualTo(*this);
  return CompareWith(other, [](const auto& a, const auto& b) { return propertycompare::Greater(a, b); });
}

bool DPropertyVariant::GreaterThanOrEqualTo(const DProperty& other) const {
  auto* variant = dynamic_cast<const DPropertyVariant*>(&other);
  if (variant && typeCode_ != kNone) {
    return CompareWith(other, [](const auto& a, const auto& b) { return propertycompare::GreaterOrEqual(a, b); });
  }
  // Reached with another variant only when this one has no type; two empty variants give false.
  if (variant && variant->typeCode_ == kNone) return false;
  // For a typed property, or when only this side is empty, the other side's type decides, and this
  // variant is read as that type.
  return !other.GreaterThan(*this);
}

bool DPropertyVariant::Clear() {
  if (!populated_) return false;
  ChangeBracket([&] {
    // Forgets the type as well as the value, unlike DPropertyT, whose type is fixed.
    typeCode_ = kNone;
    // A cleared variant no longer keeps its object alive.
    strongValue_.reset();
    populated_ = false;
    multipleValues_ = false;
  });
  return true;
}

bool DPropertyVariant::SetMultipleValues(bool multiple) {
  if (multipleValues_ == multiple) return false;
  ChangeBracket([&] {
    // Dropping the type means the next Store finds a different code, so it is not discarded as
    // unchanged and resets the flag. Until then the property counts as populated but reads as
    // initial values.
    typeCode_ = kNone;
    strongValue_.reset();
    populated_ = true;
    multipleValues_ = multiple;
  });
  return true;
}

}  // namespace Zell
