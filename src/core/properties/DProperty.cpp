/*
 * Supplies the behaviour that properties share: registration with the owner, the two halves of the
 * change bracket, forwarding of observers, and the parsing of named components of colours,
 * rectangles, sizes and thicknesses. The typed setters and readers here are fallbacks that ignore
 * the value and work with the initial one, so a derived class overrides those it supports. A
 * notifying change runs WillChange, the store and then DidChange, or AbandonChange if the store
 * throws, and each route has to bring the change depth back down. Without an owner, registration,
 * owner notification and observers are skipped.
 */
#include "core/properties/DProperty.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "core/object/DChangeBatch.h"
#include "core/object/DObject.h"
#include "core/util/Log.h"

namespace Zell {

// The owner receives this pointer while only the base part exists: key_ is readable, but virtual
// calls made during registration do not reach the derived class.
DProperty::DProperty(DObject* owner, const std::string& key) : key_(key), owner_(owner) {
  if (owner_) owner_->RegisterProperty(this);
}

// Registration happens in the delegated constructor, before flags_ is assigned, so the property
// does not yet report itself read-only at that moment.
DProperty::DProperty(DObject* owner, int flags, const std::string& key) : DProperty(owner, key) {
  flags_ = static_cast<std::uint8_t>(flags & 0xFF);
}

// The base setInitialValue returns false and stores nothing; a class overriding only that hook
// would be reset to its initial value by these setters.
bool DProperty::SetString(const std::string&) { return setInitialValue(); }
bool DProperty::SetInt32(int) { return setInitialValue(); }
bool DProperty::SetFour(unsigned int) { return setInitialValue(); }
bool DProperty::SetInt64(int64_t) { return setInitialValue(); }
bool DProperty::SetBool(bool) { return setInitialValue(); }
bool DProperty::SetDouble(double) { return setInitialValue(); }
bool DProperty::SetColor(const DColor&) { return setInitialValue(); }
bool DProperty::SetRect(const DRect&) { return setInitialValue(); }
bool DProperty::SetSize(const DSize&) { return setInitialValue(); }
bool DProperty::SetThickness(const DThickness&) { return setInitialValue(); }
bool DProperty::SetObject(std::shared_ptr<DObject>) { return setInitialValue(); }
bool DProperty::SetWeakObject(std::weak_ptr<DObject>) { return setInitialValue(); }
bool DProperty::SetVector(std::vector<std::shared_ptr<DObject>>) { return setInitialValue(); }

std::string DProperty::AsString() { return types::initialValue<std::string>(); }
int DProperty::AsInt32() const { return types::initialValue<int>(); }
unsigned int DProperty::AsFour() const { return types::initialValue<unsigned int>(); }
int64_t DProperty::AsInt64() const { return types::initialValue<int64_t>(); }
bool DProperty::AsBool() const { return types::initialValue<bool>(); }
double DProperty::AsDouble() const { return types::initialValue<double>(); }
DColor DProperty::AsColor() const { return types::initialValue<DColor>(); }
DRect DProperty::AsRect() const { return types::initialValue<DRect>(); }
DSize DProperty::AsSize() const { return types::initialValue<DSize>(); }
DThickness DProperty::AsThickness() const { return types::initialValue<DThickness>(); }
std::shared_ptr<DObject> DProperty::AsObject() { return nullptr; }
std::vector<std::shared_ptr<DObject>> DProperty::AsVector() { return {}; }

bool DProperty::Set(const DProperty&) { return false; }
bool DProperty::SetOther(DProperty&) const { return false; }
bool DProperty::Equals(const DProperty&) const { return false; }

// Changes the flags without telling the owner; DPropertyT and DPropertyVariant override it with a
// bracketed change.
bool DProperty::Clear() {
  populated_ = false;
  multipleValues_ = false;
  return false;
}

bool DProperty::SetMultipleValues(bool multiple) {
  // Must come before the flag is assigned, because a derived setValue may reset multipleValues_ to
  // false, as DPropertyT does.
  setInitialValue();
  populated_ = true;
  multipleValues_ = multiple;
  return true;
}

bool DProperty::SetSubValue(const std::string& subKey, const std::string&) {
  Log("Cannot set sub value: %s\n", subKey.c_str());
  return false;
}

void DProperty::WillChange() {
  // ChangeBracket calls WillChange outside its try block, so a throwing owner has to be undone
  // here or the depth would stay raised.
  DAddChangeDepth(1);
  if (!owner_) return;
  try {
    owner_->WillChangeProperty(*this);
  } catch (...) {
    DAddChangeDepth(-1);
    throw;
  }
}

void DProperty::DidChange() {
  // Lowered on every way out, so that a failing owner cannot leave the batch open for good.
  DChangeBatchRelease release;
  if (owner_) owner_->DidChangeProperty(*this);
}

// The owner is not sent DidChangeProperty for a store that threw.
void DProperty::AbandonChange() { DAddChangeDepth(-1); }

std::shared_ptr<DSharable> DProperty::OwnerReference() const {
  // Locks the weak reference directly, since Sharable would call DBreak for an owner that no
  // shared pointer holds, as during its constructor.
  return owner_ ? owner_->weak_from_this().lock() : nullptr;
}

// Asking uses up the permit: a second call returns false until the owner names this property
// again, so call it only when about to write.
bool DProperty::CanWriteReadOnly() {
  if (!owner_ || owner_->ReadOnlyWritePermit() != this) return false;
  owner_->SetReadOnlyWritePermit(nullptr);
  return true;
}

void DProperty::AddObserver(std::shared_ptr<DSharable> observer, std::function<void()> callback) {
  if (owner_) owner_->AddObserver(std::move(observer), key_, std::move(callback));
}

void DProperty::RemoveObserver(std::shared_ptr<DSharable> observer) {
  if (owner_) owner_->RemoveObserver(std::move(observer), key_);
}

namespace {

// Reads a decimal number as stod does (leading white space, sign, the longest numeric prefix) but
// independently of the C locale; nothing when the text holds no number or one out of range.
std::optional<double> ParseLeadingDouble(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  bool negative = false;
  if (begin != end && (*begin == '+' || *begin == '-')) {
    negative = *begin == '-';
    ++begin;
    // from_chars accepts a minus sign itself, so without this test "+-5" would be read as -5.
    if (begin != end && (*begin == '+' || *begin == '-')) return std::nullopt;
  }
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // "12px" yields 12 and the rest is ignored, whereas "px" leaves ptr at begin and yields nothing.
  if (ec != std::errc() || ptr == begin) return std::nullopt;
  return negative ? -value : value;
}

template <typename Apply>
void ReplaceComponent(const std::string& text, Apply&& apply) {
  if (auto number = ParseLeadingDouble(text)) apply(*number);
}

}  // namespace

// The pointer selects a member of the local copy, so the caller's colour changes only if it stores
// the result. Names are case-sensitive.
DColor DProperty::SetSubValueByType(DColor value, const std::string& subKey, const std::string& text) {
  double* component = nullptr;
  if (subKey == "r" || subKey == "red")
    component = &value.red;
  else if (subKey == "g" || subKey == "green")
    component = &value.green;
  else if (subKey == "b" || subKey == "blue")
    component = &value.blue;
  else if (subKey == "a" || subKey == "alpha")
    component = &value.alpha;
  if (component) ReplaceComponent(text, [&](double v) { *component = v; });
  return value;
}

// Accepts "w" or "size.width" but not "width", which belongs to DSize.
DRect DProperty::SetSubValueByType(DRect value, const std::string& subKey, const std::string& text) {
  double* component = nullptr;
  if (subKey == "x" || subKey == "origin.x")
    component = &value.origin.x;
  else if (subKey == "y" || subKey == "origin.y")
    component = &value.origin.y;
  else if (subKey == "w" || subKey == "size.width")
    component = &value.size.width;
  else if (subKey == "h" || subKey == "size.height")
    component = &value.size.height;
  if (component) ReplaceComponent(text, [&](double v) { *component = v; });
  return value;
}

DSize DProperty::SetSubValueByType(DSize value, const std::string& subKey, const std::string& text) {
  double* component = nullptr;
  if (subKey == "w" || subKey == "width")
    component = &value.width;
  else if (subKey == "h" || subKey == "height")
    component = &value.height;
  if (component) ReplaceComponent(text, [&](double v) { *component = v; });
  return value;
}

// Here "r" and "b" mean right and bottom, while for a colour they mean red and blue.
DThickness DProperty::SetSubValueByType(DThickness value, const std::string& subKey, const std::string& text) {
  double* component = nullptr;
  if (subKey == "l" || subKey == "left")
    component = &value.left;
  else if (subKey == "t" || subKey == "top")
    component = &value.top;
  else if (subKey == "r" || subKey == "right")
    component = &value.right;
  else if (subKey == "b" || subKey == "bottom")
    component = &value.bottom;
  if (component) ReplaceComponent(text, [&](double v) { *component = v; });
  return value;
}

}  // namespace Zell
