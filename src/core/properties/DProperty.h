#pragma once
// One named, typed, observable value of a DObject. Declared properties are members of their owner's
// class and register themselves in its property map; undeclared keys get a DPropertyVariant.
// A property is constructed in its final place and never copied or moved. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/values/ValueTypes.h"

namespace Zell {

class DObject;
class DSharable;

class DProperty {
 public:
  using BindingFunction = std::function<void(std::shared_ptr<DObject> target, std::string targetKey,
                                             std::shared_ptr<DObject> source, std::string sourceKeyPath)>;
  enum Flags : int { kReadOnly = 1 };

  DProperty(DObject* owner, const std::string& key);
  DProperty(DObject* owner, int flags, const std::string& key);
  DProperty(const DProperty&) = delete;
  DProperty& operator=(const DProperty&) = delete;

  virtual bool SetString(const std::string& value);
  virtual bool SetInt32(int value);
  virtual bool SetFour(unsigned int value);
  virtual bool SetInt64(int64_t value);
  virtual bool SetBool(bool value);
  virtual bool SetDouble(double value);
  virtual bool SetColor(const DColor& value);
  virtual bool SetRect(const DRect& value);
  virtual bool SetSize(const DSize& value);
  virtual bool SetThickness(const DThickness& value);
  virtual bool SetObject(std::shared_ptr<DObject> value);
  virtual bool SetWeakObject(std::weak_ptr<DObject> value);
  virtual bool SetVector(std::vector<std::shared_ptr<DObject>> value);

  virtual std::string AsString();
  virtual int AsInt32() const;
  virtual unsigned int AsFour() const;
  virtual int64_t AsInt64() const;
  virtual bool AsBool() const;
  virtual double AsDouble() const;
  virtual DColor AsColor() const;
  virtual DRect AsRect() const;
  virtual DSize AsSize() const;
  virtual DThickness AsThickness() const;
  virtual std::shared_ptr<DObject> AsObject();
  virtual std::vector<std::shared_ptr<DObject>> AsVector();

  virtual bool Set(const DProperty& other);
  // Hands this property's value to the other property in this property's own kind.
  virtual bool SetOther(DProperty& other) const;
  virtual bool Equals(const DProperty& other) const;
  virtual bool GreaterThan(const DProperty& other) const = 0;
  virtual bool GreaterThanOrEqualTo(const DProperty& other) const = 0;
  virtual bool Clear();
  virtual bool IsObject() const { return false; }
  virtual bool IsStrongObject() const { return false; }
  virtual bool IsCorrectType() const { return true; }
  virtual bool IsVector() const { return false; }
  virtual int Count() const { return 0; }
  virtual bool Populated() const { return populated_; }
  virtual bool SetMultipleValues(bool multiple);
  virtual bool SetSubValue(const std::string& subKey, const std::string& text);

 protected:
  virtual bool setInitialValue() { return false; }

 public:
  // The change bracket around every notifying change (raises the change depth, tells the owner).
  virtual void WillChange();
  virtual void DidChange();
  // WillChange, the store, DidChange; the change depth is lowered again whatever throws.
  template <typename Store>
  void ChangeBracket(Store&& store);

  std::string Key() const { return key_; }
  DObject* Owner() const { return owner_; }
  bool IsReadOnly() const { return (flags_ & kReadOnly) != 0; }
  bool MultipleValues() const { return multipleValues_; }
  // True while a set of this property is under way (a set started meanwhile is refused).
  bool IsInSet() const { return inSet_; }
  // Consumes the owner's one-shot write permit when it names this property.
  bool CanWriteReadOnly();

  void AddObserver(std::shared_ptr<DSharable> observer, std::function<void()> callback);
  void RemoveObserver(std::shared_ptr<DSharable> observer);

  bool Set(int value) { return SetInt32(value); }
  bool Set(unsigned int value) { return SetFour(value); }
  bool Set(bool value) { return SetBool(value); }
  bool Set(double value) { return SetDouble(value); }
  bool Set(std::string value) { return SetString(value); }
  bool Set(const char* value) { return SetString(value ? std::string(value) : std::string()); }
  bool Set(const DColor& value) { return SetColor(value); }
  bool Set(const DRect& value) { return SetRect(value); }
  bool Set(const DSize& value) { return SetSize(value); }
  bool Set(const DThickness& value) { return SetThickness(value); }
  bool Set(std::weak_ptr<DObject> value) { return SetWeakObject(std::move(value)); }

  void Get(int& value) const { value = AsInt32(); }
  void Get(unsigned int& value) const { value = AsFour(); }
  void Get(int64_t& value) const { value = AsInt64(); }
  void Get(bool& value) const { value = AsBool(); }
  void Get(double& value) const { value = AsDouble(); }
  void Get(DColor& value) const { value = AsColor(); }
  void Get(DRect& value) const { value = AsRect(); }
  void Get(DSize& value) const { value = AsSize(); }
  void Get(DThickness& value) const { value = AsThickness(); }
  void Get(std::string& value) const { value = Mutable().AsString(); }
  void Get(std::shared_ptr<DObject>& value) const { value = Mutable().AsObject(); }
  void Get(std::weak_ptr<DObject>& value) const { value = Mutable().AsObject(); }
  void Get(std::vector<std::shared_ptr<DObject>>& value) const { value = Mutable().AsVector(); }

  void SetBindingPath(const std::string& path) { bindingPath_ = path; }
  std::string BindingPath() const { return bindingPath_; }
  void SetBindingFunction(BindingFunction function) { bindingFunction_ = std::move(function); }
  BindingFunction GetBindingFunction() const { return bindingFunction_; }
  void SetBindingSource(std::shared_ptr<DObject> source) { bindingSource_ = source; }
  std::shared_ptr<DObject> BindingSource() const { return bindingSource_.lock(); }
  void SetBindingKeyPath(const std::string& path) { bindingKeyPath_ = path; }
  std::string BindingKeyPath() const { return bindingKeyPath_; }

  // The value with one named component replaced by the text read as a number ("w", "size.width",
  // "alpha" ...). An unknown name, or a text that is not a number, leaves the value unchanged.
  static DColor SetSubValueByType(DColor value, const std::string& subKey, const std::string& text);
  static DRect SetSubValueByType(DRect value, const std::string& subKey, const std::string& text);
  static DSize SetSubValueByType(DSize value, const std::string& subKey, const std::string& text);
  static DThickness SetSubValueByType(DThickness value, const std::string& subKey, const std::string& text);
  template <typename T>
  static T SetSubValueByType(T value, const std::string&, const std::string&) {
    return value;
  }

 protected:
  // Properties are destroyed only as members of their owner or by its dynamic-property list.
  ~DProperty() = default;

  // Lowers the change depth raised by WillChange when the store failed.
  static void AbandonChange();

  // Non-const access for the const readers, which the object-valued As operations need.
  DProperty& Mutable() const { return const_cast<DProperty&>(*this); }

  std::string key_;
  DObject* owner_;
  std::weak_ptr<DObject> bindingSource_;
  std::string bindingKeyPath_;
  std::string bindingPath_;
  BindingFunction bindingFunction_;
  bool populated_ = false;
  bool inSet_ = false;
  bool multipleValues_ = false;
  std::uint8_t flags_ = 0;
};

template <typename Store>
void DProperty::ChangeBracket(Store&& store) {
  WillChange();
  try {
    store();
  } catch (...) {
    AbandonChange();
    throw;
  }
  DidChange();
}

// Sets the in-Set guard for its lifetime, so that an exception escaping an observer cannot leave the
// property refusing every later write.
class DInSetGuard {
 public:
  explicit DInSetGuard(bool& inSet) : inSet_(inSet) { inSet_ = true; }
  ~DInSetGuard() { inSet_ = false; }
  DInSetGuard(const DInSetGuard&) = delete;
  DInSetGuard& operator=(const DInSetGuard&) = delete;

 private:
  bool& inSet_;
};

}  // namespace Zell
