#pragma once
// The property an object creates for a key it does not declare. It holds a value of any property
// type and takes the type of the last value stored; reads convert the stored value to the asked type.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/properties/DProperty.h"
#include "core/properties/PropertyValues.h"

namespace Zell {

class DPropertyVariant : public DProperty {
 public:
  // The type of the stored value as a character code; 0 = no value.
  enum TypeCode : unsigned char {
    kNone = 0,
    kInt32 = 'i',
    kFour = 'F',
    kInt64 = '6',
    kBool = 'b',
    kDouble = 'd',
    kColor = 'c',
    kRect = 'r',
    kSize = 'z',
    kThickness = 't',
    kString = 's',
    kObject = 'o',
    kWeakObject = 'w',
    kVector = 'v',
  };

  DPropertyVariant(DObject* owner, const std::string& key) : DProperty(owner, key) {}
  ~DPropertyVariant() = default;

  unsigned char Type() const { return typeCode_; }

  bool SetString(const std::string& value) override;
  bool SetInt32(int value) override;
  bool SetFour(unsigned int value) override;
  bool SetInt64(int64_t value) override;
  bool SetBool(bool value) override;
  bool SetDouble(double value) override;
  bool SetColor(const DColor& value) override;
  bool SetRect(const DRect& value) override;
  bool SetSize(const DSize& value) override;
  bool SetThickness(const DThickness& value) override;
  bool SetObject(std::shared_ptr<DObject> value) override;
  bool SetWeakObject(std::weak_ptr<DObject> value) override;
  bool SetVector(DObjectVector value) override;

  std::string AsString() override { return Read<std::string>(); }
  int AsInt32() const override { return Read<int>(); }
  unsigned int AsFour() const override { return Read<unsigned int>(); }
  int64_t AsInt64() const override { return Read<int64_t>(); }
  bool AsBool() const override { return Read<bool>(); }
  double AsDouble() const override { return Read<double>(); }
  DColor AsColor() const override { return Read<DColor>(); }
  DRect AsRect() const override { return Read<DRect>(); }
  DSize AsSize() const override { return Read<DSize>(); }
  DThickness AsThickness() const override { return Read<DThickness>(); }
  std::shared_ptr<DObject> AsObject() override { return Read<std::shared_ptr<DObject>>(); }
  DObjectVector AsVector() override { return Read<DObjectVector>(); }

  using DProperty::Set;
  bool Set(const DProperty& source) override;
  bool SetOther(DProperty& other) const override;
  bool Equals(const DProperty& other) const override;
  bool GreaterThan(const DProperty& other) const override;
  bool GreaterThanOrEqualTo(const DProperty& other) const override;
  bool Clear() override;
  bool SetMultipleValues(bool multiple) override;
  bool IsObject() const override { return typeCode_ == kObject || typeCode_ == kWeakObject; }
  bool IsStrongObject() const override { return typeCode_ == kObject; }
  bool IsVector() const override { return typeCode_ == kVector; }

 private:
  using Scalar = std::variant<int, unsigned int, int64_t, bool, double, DColor, DRect, DSize, DThickness>;

  // The stored value converted to X; the initial value of X without a value.
  template <typename X>
  X Read() const;
  // The guarded store; strong is the reference an object value keeps (none for other values).
  template <typename V>
  bool Store(unsigned char code, V value, std::shared_ptr<DObject> strong = nullptr);
  // Calls compare(mine, theirs) with this variant's value and the other's read in this variant's type.
  template <typename Compare>
  bool CompareWith(const DProperty& other, Compare compare) const;

  unsigned char typeCode_ = kNone;
  Scalar scalarValue_;
  std::weak_ptr<DObject> weakValue_;
  std::shared_ptr<DObject> strongValue_;
  std::string stringValue_;
  DObjectVector vectorValue_;
};

}  // namespace Zell
