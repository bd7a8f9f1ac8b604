/*
 * Resolves key paths through an object's properties and children, and reads, writes, compares and
 * observes the values at their ends. ResolveKeyPath takes one link at a time, and the path methods
 * go on from the objects it yields with the remaining path. A read through several objects gives a
 * value when they agree, while a write goes to all of them. Observing a path registers this object
 * with the objects along it; their changes return through ChangeNotification, which puts the path
 * together again. WillChangeProperty and DidChangeProperty must enclose the exchange of a held
 * object, so that these registrations move with it.
 */
#include "core/object/DObject.h"

#include <algorithm>

#include "core/object/DTypeName.h"
#include "core/properties/DProperty.h"
#include "core/properties/DPropertyVariant.h"
#include "core/util/Log.h"

namespace Zell {
namespace {

// ResolveKeyPath passes its lists through here, so the loops over its result use the elements
// without a test.
void DropNulls(DObjectVector& objects) {
  std::erase_if(objects, [](const std::shared_ptr<DObject>& object) { return !object; });
}

bool Contains(const std::vector<DSharable*>& list, const DSharable* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

DObject::DObject() = default;

// Properties are members destroyed before this point; the dynamic ones go first here.
DObject::~DObject() = default;

void DObject::Init() { DObservable::Init(); }

// ---- Key paths and lookup ----

bool DObject::SplitKeyPath(const std::string& path, std::string& first, std::string& rest) {
  // A leading separator belongs to no key. "Owner.Address.City" gives "Owner" and "Address.City";
  // ".Name" gives "Name" and false.
  const size_t start = (!path.empty() && (path[0] == '.' || path[0] == '/')) ? 1 : 0;
  const size_t separator = path.find_first_of("./", start);
  if (separator == std::string::npos) {
    first = path.substr(start);
    rest.clear();
    return false;
  }
  first = path.substr(start, separator - start);
  rest = path.substr(separator);
  // A dot is dropped but a slash stays, because it sends the rest to the children: "Owner/Name"
  // gives "Owner" and "/Name".
  if (!rest.empty() && rest[0] == '.') rest.erase(0, 1);
  return true;
}

std::string DObject::BareKey(const std::string& key) {
  if (!key.empty() && (key[0] == '.' || key[0] == '/')) return key.substr(1);
  return key;
}

// Puts together what SplitKeyPath took apart: "Owner" with "Name" gives "Owner.Name", and with
// "/Name" gives "Owner/Name".
std::string DObject::ComposeKeyPath(const std::string& propertyKey, const std::string& key) {
  if (!key.empty() && key[0] == '/') return propertyKey + key;
  return propertyKey + "." + key;
}

void DObject::RegisterProperty(DProperty* property) {
  if (property) properties_[property->Key()] = property;
}

DProperty* DObject::FindPropertyForKey(const std::string& key) const {
  auto found = properties_.find(BareKey(key));
  return found == properties_.end() ? nullptr : found->second;
}

// Creates a dynamic property for an unknown key, where FindPropertyForKey returns null. The lookup
// itself enters a null pointer for a new key, so a walk over properties_ has to test what it
// finds.
DProperty* DObject::PropertyForKey(const std::string& key) {
  const std::string bare = BareKey(key);
  if (DProperty* property = properties_[bare]) return property;
  // Adding at the front leaves the addresses of earlier dynamic properties valid, and pointers to
  // them are handed out.
  dynamicProperties_.emplace_front(this, bare);
  return &dynamicProperties_.front();
}

// Follows the first link of the path. True means that the path goes on in the listed objects, with
// rest as the path on each; the list is empty for an empty vector or an object without children.
// False means a plain key or a link that leads to no object.
bool DObject::ResolveKeyPath(const std::string& path, DObjectVector& objects, std::string& rest) {
  objects.clear();
  if (!path.empty() && path[0] == '/') {
    rest = path.substr(1);
    objects = ChildObjects();
    DropNulls(objects);
    return true;
  }
  std::string first;
  if (!SplitKeyPath(path, first, rest)) return false;
  DProperty* property = FindPropertyForKey(first);
  if (property && property->IsVector()) {
    objects = property->AsVector();
    DropNulls(objects);
    return true;
  }
  auto object = property ? property->AsObject() : AsObjectForKeyPath(first);
  if (!object) return false;
  objects.push_back(std::move(object));
  return true;
}

// Lets several objects answer as one. Two items named "a" yield the first; "a" and "b" yield
// false, with first still set, so callers go by the result. An empty list yields false too.
bool DObject::AgreeingObject(const DObjectVector& objects, const std::string& rest, std::shared_ptr<DObject>& first) {
  first = nullptr;
  for (const auto& object : objects) {
    if (!object) continue;
    if (!first) {
      first = object;
    } else if (!EqualsAtKeyPaths(first.get(), rest, object, rest)) {
      return false;
    }
  }
  return first != nullptr;
}

// Null when the objects disagree or there are none. An unresolved path is looked up whole, which
// finds a dynamic property stored under a dotted key.
DProperty* DObject::PropertyForKeyPath(const std::string& path) {
  DObjectVector objects;
  std::string rest;
  if (!ResolveKeyPath(path, objects, rest)) return FindPropertyForKey(path);
  std::shared_ptr<DObject> first;
  if (!AgreeingObject(objects, rest, first)) return nullptr;
  return first->PropertyForKeyPath(rest);
}

// Like PropertyForKeyPath, but tells differing values from a missing property. It sets differs to
// true and never back, so the caller has to start with false.
DProperty* DObject::UniformPropertyForKeyPath(const std::string& path, bool& differs) {
  DObjectVector objects;
  std::string rest;
  if (!ResolveKeyPath(path, objects, rest)) return FindPropertyForKey(path);
  std::shared_ptr<DObject> first;
  if (AgreeingObject(objects, rest, first)) return first->UniformPropertyForKeyPath(rest, differs);
  if (!objects.empty()) {
    differs = true;
    return nullptr;
  }
  return FindPropertyForKey(path);
}

namespace {

// Two missing properties compare as true whatever the comparison, GreaterThan included, and one
// missing property as false. Objects that disagree on a path count as missing here.
template <typename Compare>
bool CompareAtKeyPaths(DObject* a, const std::string& pathA, const std::shared_ptr<DObject>& b,
                       const std::string& pathB, Compare compare) {
  bool ignored = false;
  DProperty* pa = a ? a->UniformPropertyForKeyPath(pathA, ignored) : nullptr;
  DProperty* pb = b ? b->UniformPropertyForKeyPath(pathB, ignored) : nullptr;
  if (!pa && !pb) return true;
  if (!pa || !pb) return false;
  return compare(*pa, *pb);
}

}  // namespace

bool DObject::EqualsAtKeyPaths(DObject* a, const std::string& pathA, std::shared_ptr<DObject> b,
                               const std::string& pathB) {
  return CompareAtKeyPaths(a, pathA, b, pathB, [](DProperty& x, DProperty& y) { return x.Equals(y); });
}

bool DObject::GreaterThanAtKeyPaths(DObject* a, const std::string& pathA, std::shared_ptr<DObject> b,
                                    const std::string& pathB) {
  return CompareAtKeyPaths(a, pathA, b, pathB, [](DProperty& x, DProperty& y) { return x.GreaterThan(y); });
}

bool DObject::GreaterThanOrEqualToAtKeyPaths(DObject* a, const std::string& pathA, std::shared_ptr<DObject> b,
                                             const std::string& pathB) {
  return CompareAtKeyPaths(a, pathA, b, pathB, [](DProperty& x, DProperty& y) { return x.GreaterThanOrEqualTo(y); });
}

bool DObject::EqualsValueForKeyPath(const std::string& path, const DProperty& value) {
  bool differs = false;
  DProperty* property = UniformPropertyForKeyPath(path, differs);
  return property && property->Equals(value);
}

bool DObject::IsEmptyForKeyPath(const std::string& path) {
  bool differs = false;
  DProperty* property = UniformPropertyForKeyPath(path, differs);
  if (!property) return true;
  if (property->IsVector()) return property->AsVector().empty();
  return property->AsString().empty();
}

bool DObject::SetInt32ForKeyPathOfParent(std::weak_ptr<DObject> object, const std::string& key, int value) {
  auto locked = object.lock();
  return locked ? locked->SetInt32ForKeyPath(key, value) : false;
}

std::string DObject::StringForKeyPathOfParent(std::weak_ptr<DObject> object, const std::string& key) {
  auto locked = object.lock();
  return locked ? locked->AsStringForKeyPath(key) : std::string();
}

bool DObject::SetValueForKeyPath(const std::string& path, const DProperty& value, bool respectReadOnly) {
  DObjectVector objects;
  std::string rest;
  if (ResolveKeyPath(path, objects, rest)) {
    bool changed = false;
    // The call stands before the "||", so objects after the first changed one are written too.
    for (const auto& object : objects) changed = object->SetValueForKeyPath(rest, value, respectReadOnly) || changed;
    return changed;
  }
  DProperty* property = FindPropertyForKey(path);
  // An unknown key is refused here, whereas the typed setters create a property for it.
  if (!property) return false;
  if (respectReadOnly && property->IsReadOnly()) return false;
  return property->Set(value);
}

// The target ends as the value found, as the mark for multiple values when the objects differ, or
// cleared when there is no property.
bool DObject::GetValueForKeyPath(DProperty& target, const std::string& path) {
  bool differs = false;
  if (DProperty* property = UniformPropertyForKeyPath(path, differs)) return target.Set(*property);
  if (differs) return target.SetMultipleValues(true);
  return target.Clear();
}

// False when the first link yields an empty list or objects that disagree; a plain key gives true
// whether or not it has a property.
bool DObject::KeyPathResolves(const std::string& path) {
  DObjectVector objects;
  std::string rest;
  if (!ResolveKeyPath(path, objects, rest)) return true;
  std::shared_ptr<DObject> first;
  return AgreeingObject(objects, rest, first);
}

void DObject::ClearPropertyForKey(const std::string& key) {
  if (DProperty* property = FindPropertyForKey(key)) property->Clear();
}

bool DObject::IsPopulatedForKeyPath(const std::string& path) {
  DObjectVector objects;
  std::string rest;
  if (ResolveKeyPath(path, objects, rest)) {
    // An empty list counts as populated, as all_of is true for it.
    return std::all_of(objects.begin(), objects.end(),
                       [&](const std::shared_ptr<DObject>& object) { return object->IsPopulatedForKeyPath(rest); });
  }
  auto found = properties_.find(path);
  return found != properties_.end() && found->second && found->second->Populated();
}

bool DObject::IsVariantForKeyPath(const std::string& path) {
  std::string first, rest;
  if (SplitKeyPath(path, first, rest)) {
    // A variant link makes the whole path variant; otherwise one variant among the objects reached
    // is enough.
    if (IsVariantForKeyPath(first)) return true;
    DObjectVector objects;
    std::string remainder;
    if (!ResolveKeyPath(path, objects, remainder)) return false;
    return std::any_of(objects.begin(), objects.end(),
                       [&](const std::shared_ptr<DObject>& object) { return object->IsVariantForKeyPath(remainder); });
  }
  if (DProperty* property = FindPropertyForKey(path)) return dynamic_cast<DPropertyVariant*>(property) != nullptr;
  // A key without a property counts as variant unless it begins with a slash; a typed setter would
  // create a dynamic property for it.
  return path.empty() || path[0] != '/';
}

bool DObject::IsCorrectTypeForKeyPath(const std::string& path) {
  DProperty* property = PropertyForKeyPath(path);
  return !property || property->IsCorrectType();
}

// ---- Typed access ----

template <typename Recurse, typename Write>
bool DObject::SetForKeyPath(const std::string& path, Recurse recurse, Write write) {
  DObjectVector objects;
  std::string rest;
  if (ResolveKeyPath(path, objects, rest)) {
    bool changed = false;
    for (const auto& object : objects) changed = recurse(*object, rest) || changed;
    return changed;
  }
  // A dotted path whose link designates nothing names no property: only a plain key may create one.
  std::string first, remainder;
  if (SplitKeyPath(path, first, remainder)) return false;
  return write(*PropertyForKey(path));
}

// Objects that disagree read as the type's initial value, which a caller cannot tell from a real
// value of that kind; UniformPropertyForKeyPath can.
template <typename T, typename Recurse>
T DObject::GetForKeyPath(const std::string& path, Recurse recurse) {
  DObjectVector objects;
  std::string rest;
  if (!ResolveKeyPath(path, objects, rest)) return ValueForKey<T>(path);
  std::shared_ptr<DObject> first;
  if (!AgreeingObject(objects, rest, first)) return types::initialValue<T>();
  return recurse(*first, rest);
}

template <typename T>
T DObject::ValueForKey(const std::string& key) const {
  DProperty* property = FindPropertyForKey(key);
  if (!property) return types::initialValue<T>();
  T value{};
  property->Get(value);
  return value;
}

// The template body stands in this source file, so a type used elsewhere needs its instantiation
// here or the program does not link.
template std::string DObject::ValueForKey<std::string>(const std::string&) const;
template int DObject::ValueForKey<int>(const std::string&) const;
template unsigned int DObject::ValueForKey<unsigned int>(const std::string&) const;
template int64_t DObject::ValueForKey<int64_t>(const std::string&) const;
template bool DObject::ValueForKey<bool>(const std::string&) const;
template double DObject::ValueForKey<double>(const std::string&) const;
template DColor DObject::ValueForKey<DColor>(const std::string&) const;
template DRect DObject::ValueForKey<DRect>(const std::string&) const;
template DSize DObject::ValueForKey<DSize>(const std::string&) const;
template DThickness DObject::ValueForKey<DThickness>(const std::string&) const;
template std::shared_ptr<DObject> DObject::ValueForKey<std::shared_ptr<DObject>>(const std::string&) const;
template DObjectVector DObject::ValueForKey<DObjectVector>(const std::string&) const;

// Makes a setter and a getter per type: Int32 gives SetInt32ForKeyPath and AsInt32ForKeyPath. Both
// call their namesake on the next object with the rest, so "Owner.Address.City" takes one link per
// call.
#define ZELL_KEYPATH_ACCESS(Name, ArgType, ResultType)                                                             \
  bool DObject::Set##Name##ForKeyPath(const std::string& path, ArgType value) {                                    \
    return SetForKeyPath(                                                                                          \
        path, [&](DObject& object, const std::string& rest) { return object.Set##Name##ForKeyPath(rest, value); }, \
        [&](DProperty& property) { return property.Set##Name(value); });                                           \
  }                                                                                                                \
  ResultType DObject::As##Name##ForKeyPath(const std::string& path) {                                              \
    return GetForKeyPath<ResultType>(                                                                              \
        path, [](DObject& object, const std::string& rest) { return object.As##Name##ForKeyPath(rest); });         \
  }

ZELL_KEYPATH_ACCESS(String, const std::string&, std::string)
ZELL_KEYPATH_ACCESS(Int32, int, int)
ZELL_KEYPATH_ACCESS(Four, unsigned int, unsigned int)
ZELL_KEYPATH_ACCESS(Int64, int64_t, int64_t)
ZELL_KEYPATH_ACCESS(Bool, bool, bool)
ZELL_KEYPATH_ACCESS(Double, double, double)
ZELL_KEYPATH_ACCESS(Color, const DColor&, DColor)
ZELL_KEYPATH_ACCESS(Rect, const DRect&, DRect)
ZELL_KEYPATH_ACCESS(Size, const DSize&, DSize)
ZELL_KEYPATH_ACCESS(Thickness, const DThickness&, DThickness)
ZELL_KEYPATH_ACCESS(Object, std::shared_ptr<DObject>, std::shared_ptr<DObject>)
ZELL_KEYPATH_ACCESS(Vector, DObjectVector, DObjectVector)
#undef ZELL_KEYPATH_ACCESS

bool DObject::SetWeakObjectForKeyPath(const std::string& path, std::weak_ptr<DObject> value) {
  return SetForKeyPath(
      path, [&](DObject& object, const std::string& rest) { return object.SetWeakObjectForKeyPath(rest, value); },
      [&](DProperty& property) { return property.SetWeakObject(value); });
}

// Counts elements or the bytes of the text, and gives 0 for a missing property or differing
// objects. AsSizeForKeyPath is another matter: it reads a DSize.
int DObject::SizeForKeyPath(const std::string& path) {
  bool differs = false;
  DProperty* property = UniformPropertyForKeyPath(path, differs);
  if (!property) return 0;
  if (property->IsVector()) return static_cast<int>(property->AsVector().size());
  return static_cast<int>(property->AsString().size());
}

// ---- Observation through key paths ----

void DObject::AddObserverForKeyPath(std::shared_ptr<DSharable> observer, const std::string& keyPath, Executor entry) {
  // A leading dot goes, so that ".Name" and "Name" share one list, but a slash stays, because
  // ChangeNotification reports a child's change as "/Name".
  const std::string key = (!keyPath.empty() && keyPath[0] == '.') ? keyPath.substr(1) : keyPath;
  // For "Owner.Name" the observer is entered here under that path, and this object is entered with
  // Owner under "Name". The serial ties the second entry to the first, so that BacksRegistration
  // can tell whether it is still needed.
  const std::uint64_t serial = RegisterExecutor(observer, key, entry);
  DObjectVector objects;
  std::string rest;
  if (!ResolveKeyPath(keyPath, objects, rest)) return;
  // Each copy along the path lives while the entry registered here does.
  entry.throughKey = key;
  entry.source = serial;
  auto self = Sharable();
  for (const auto& object : objects) object->AddObserverForKeyPath(self, rest, entry);
}

void DObject::RemoveObserverForKeyPath(std::shared_ptr<DSharable> observer, const std::string& keyPath) {
  const std::string key = (!keyPath.empty() && keyPath[0] == '.') ? keyPath.substr(1) : keyPath;
  // This entry has to go first: pruning keeps the registrations that a live entry here still
  // backs.
  DObservable::RemoveObserverForKeyPath(observer, key);
  DObjectVector objects;
  std::string rest;
  if (!ResolveKeyPath(keyPath, objects, rest)) return;
  for (const auto& object : objects) object->PruneRegistrations(*this, key, rest, false);
}

bool DObject::BacksRegistration(const std::string& key, const Executor& made) const {
  // A source of 0 ties the registration to no single entry, so one live entry under the key is
  // enough to keep it.
  auto found = ObserverMap().find(key);
  if (found == ObserverMap().end()) return false;
  return std::any_of(found->second.begin(), found->second.end(), [&](const Executor& entry) {
    return entry.IsLive() && (made.source == 0 || entry.serial == made.source);
  });
}

// Removes from this object the entries that holder made for holderKey, and expired ones in
// passing. Live entries of other observers stay. With all set the holder's entries go even if
// backed, as the object is leaving the path.
void DObject::PruneRegistrations(DObject& holder, const std::string& holderKey, const std::string& keyPath, bool all) {
  const std::string key = (!keyPath.empty() && keyPath[0] == '.') ? keyPath.substr(1) : keyPath;
  auto& map = ObserverMap();
  if (auto found = map.find(key); found != map.end()) {
    const DSharable* holderObject = &holder;
    std::erase_if(found->second, [&](const Executor& entry) {
      if (!entry.IsLive()) return true;
      if (entry.observer.lock().get() != holderObject || entry.throughKey != holderKey) return false;
      return all || !holder.BacksRegistration(holderKey, entry);
    });
  }
  DObjectVector objects;
  std::string rest;
  if (!ResolveKeyPath(keyPath, objects, rest)) return;
  // The entries just erased may have backed registrations further down, so the same test runs
  // there with this object as holder.
  for (const auto& object : objects) object->PruneRegistrations(*this, key, rest, false);
}

void DObject::ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                                 const std::string& key) {
  DObservable::ChangeNotification(sender, observed, key);
  if (!observed) return;
  // Collected first: a notification may change the properties being walked.
  std::vector<std::string> composed;
  // The observed object may be held by several properties, and each of them gives a path. A change
  // of "Name" on the object in Owner becomes "Owner.Name".
  for (const auto& [propertyKey, property] : properties_) {
    if (!property) continue;
    auto object = property->AsObject();
    if (object && object.get() == observed.get()) {
      composed.push_back(ComposeKeyPath(propertyKey, key));
      continue;
    }
    if (property->IsVector()) {
      const auto elements = property->AsVector();
      const bool holds = std::any_of(elements.begin(), elements.end(),
                                     [&](const std::shared_ptr<DObject>& e) { return e.get() == observed.get(); });
      if (holds) composed.push_back(ComposeKeyPath(propertyKey, key));
    }
  }
  for (const auto& path : composed) Notify(sender, path);
  for (const auto& child : ChildObjects()) {
    if (child.get() == observed.get()) Notify(sender, "/" + key);
  }
}

void DObject::StopObservingThroughObject(std::shared_ptr<DObject> object, const std::string& propertyKey) {
  if (!object) return;
  std::vector<std::string> keys;
  for (const auto& [key, list] : ObserverMap()) keys.push_back(key);
  // Only the entries made for paths through this property go: the object may be held by another
  // property too, whose paths keep theirs.
  for (const auto& key : keys) {
    std::string first, rest;
    if (SplitKeyPath(key, first, rest) && first == propertyKey) object->PruneRegistrations(*this, key, rest, true);
  }
}

// Serves the observers already entered under the key when a property receives a new object;
// throughKey lets StopObservingThroughObject find the entry again.
DObservable::Executor DObject::ForwardingEntry(const std::string& key) {
  Executor entry = MakeExecutor(Sharable());
  entry.throughKey = key;
  return entry;
}

void DObject::ObserveThroughObject(std::shared_ptr<DObject> object, const std::string& propertyKey) {
  // The keys are copied first, as registering and notifying below can change the observer map.
  std::vector<std::string> keys;
  for (const auto& [key, list] : ObserverMap()) keys.push_back(key);
  auto self = Sharable();
  for (const auto& key : keys) {
    std::string first, rest;
    if (!SplitKeyPath(key, first, rest) || first != propertyKey) continue;
    if (object) object->AddObserverForKeyPath(self, rest, ForwardingEntry(key));
    // Sent for an empty object too, since the value at "Owner.Name" changes when Owner is emptied.
    Notify(object, key);
  }
}

void DObject::WillChangeProperty(const DProperty& constProperty) {
  auto& property = const_cast<DProperty&>(constProperty);
  // Has to run while the property still holds the outgoing object, which is read from it here.
  if (property.IsObject()) StopObservingThroughObject(property.AsObject(), property.Key());
  if (property.IsVector()) {
    for (const auto& element : property.AsVector()) StopObservingThroughObject(element, property.Key());
  }
}

void DObject::DidChangeProperty(const DProperty& constProperty) {
  auto& property = const_cast<DProperty&>(constProperty);
  const std::string propertyKey = property.Key();
  // Runs once the new value is in place. Paths through the property are notified before the
  // property's own key, which follows at the end.
  if (property.IsObject()) ObserveThroughObject(property.AsObject(), propertyKey);
  if (property.IsVector()) {
    // Every element is observed, then each key path through the vector hears once per change,
    // also when the vector became empty.
    std::vector<std::string> keys;
    for (const auto& [key, list] : ObserverMap()) keys.push_back(key);
    auto self = Sharable();
    const auto elements = property.AsVector();
    for (const auto& key : keys) {
      std::string first, rest;
      if (!SplitKeyPath(key, first, rest) || first != propertyKey) continue;
      for (const auto& element : elements) {
        if (element) element->AddObserverForKeyPath(self, rest, ForwardingEntry(key));
      }
      Notify(self, key);
    }
  }
  NotifyObservers(propertyKey);
}

void DObject::NotifyObservers(const std::string& key) { Notify(Sharable(), key); }

// ---- Children, copying, clearing and dumps ----

void DObject::AddChild(std::shared_ptr<DObject> child, int index) {
  if (!child) return;
  child->parent_ = std::static_pointer_cast<DObject>(Sharable());
  // With three children, index 1 inserts before the second, -1 or 5 appends, and 0 or -2 goes to
  // the front.
  const int count = static_cast<int>(children_.size());
  if (index == -1 || index > count) {
    children_.push_back(std::move(child));
  } else if (index <= 0) {
    children_.insert(children_.begin(), std::move(child));
  } else {
    children_.insert(children_.begin() + index, std::move(child));
  }
}

void DObject::RemoveChild(std::shared_ptr<DObject> child) { DRemoveObject(children_, child); }

void DObject::Clear() {
  // Each property notifies; an observer may drop the last other owner of this object meanwhile.
  const auto keepAlive = weak_from_this().lock();
  // Walks a copy, since an observer called by a property's Clear may add dynamic properties to the
  // map.
  std::vector<DProperty*> properties;
  for (const auto& [key, property] : properties_) {
    if (property) properties.push_back(property);
  }
  for (DProperty* property : properties) property->Clear();
  children_.clear();
  parent_.reset();
  readOnlyWritePermit_ = nullptr;
}

void DObject::ClearForKeyPath(const std::string& path) {
  DObjectVector objects;
  std::string rest;
  if (ResolveKeyPath(path, objects, rest)) {
    for (const auto& object : objects) object->ClearForKeyPath(rest);
  }
  // Creates the property if needed, also under a dotted path that leads to no object. The standard
  // comparisons count on that for an unpopulated source.
  PropertyForKey(path)->Clear();
}

void DObject::CopyFrom(std::shared_ptr<DObject> source) {
  // Copying from itself would clear the values before they are read.
  if (!source || source.get() == this) return;
  const auto keepAlive = weak_from_this().lock();
  Clear();
  for (const auto& [key, sourceProperty] : source->properties_) {
    DProperty* target = PropertyForKey(key);
    if (!sourceProperty || !sourceProperty->Populated()) continue;
    ScopedWritePermit permit(*this, target);
    target->Set(*sourceProperty);
  }
  parent_ = source->parent_;
  // The children are shared with the source rather than cloned, and AddChild makes this object
  // their parent.
  for (const auto& child : source->ChildObjects()) AddChild(child, -1);
}

std::string DObject::DebugName() const { return DebugNameOf(this); }

std::string DObject::DebugNameOf(const DObject* object) {
  if (!object) return {};
  std::string name = ShortTypeName(typeid(*object));
  auto* mutableObject = const_cast<DObject*>(object);
  if (mutableObject->IsPopulatedForKeyPath("Name")) name += ":" + mutableObject->AsStringForKeyPath("Name");
  return name;
}

void DObject::LogReferencePath(std::vector<DSharable*>& path) {
  int level = 2;
  for (DSharable* entry : path) {
    const std::string indent(static_cast<size_t>(2 * level), ' ');
    auto* object = dynamic_cast<DObject*>(entry);
    Log("%s%s", indent.c_str(), object ? DebugNameOf(object).c_str() : "");
    ++level;
  }
}

// Walks depth first over strong object properties and vector elements; children are not followed.
// path holds the objects still open and visited the finished ones. If A holds B and B holds A,
// reaching A again finds it in path, logs A, B, A and returns 1.
int DObject::CheckForCircularReferences(std::vector<DSharable*>& visited, std::vector<DSharable*>& path) {
  if (Contains(visited, this)) return 0;
  if (Contains(path, this)) {
    Log("\n*** Circular Reference Detected");
    path.push_back(this);
    LogReferencePath(path);
    path.pop_back();
    return 1;
  }
  path.push_back(this);
  int count = 0;
  for (const auto& [key, property] : properties_) {
    if (!property) continue;
    if (property->IsStrongObject()) {
      if (auto object = property->AsObject()) count += object->CheckForCircularReferences(visited, path);
    }
    if (property->IsVector()) {
      for (const auto& element : property->AsVector()) {
        if (element) count += element->CheckForCircularReferences(visited, path);
      }
    }
  }
  path.pop_back();
  // Marked after everything it holds is done, so an object shared by two holders is walked once
  // and not taken for a cycle.
  visited.push_back(this);
  return count;
}

void DObject::Dump() {
  std::vector<DObject*> path;
  Dump(path);
}

void DObject::Dump(std::vector<DObject*>& path) {
  const size_t depth = path.size();
  // path lists the objects being dumped above this one, so meeting this object there ends the
  // recursion.
  if (std::find(path.begin(), path.end(), this) != path.end()) {
    const std::string indent(2 * depth + 2, ' ');
    Log("%s%s", indent.c_str(), "*** Circular Reference Detected ***");
    return;
  }
  const std::string indent(2 * depth, ' ');
  std::vector<std::pair<std::string, DProperty*>> properties(properties_.begin(), properties_.end());
  for (const auto& [key, property] : properties) {
    if (!property || !property->Populated()) continue;
    if (property->IsVector()) {
      // Pushed here and again for the element, which indents elements four spaces deeper than
      // their holder.
      path.push_back(this);
      int i = 0;
      for (const auto& element : property->AsVector()) {
        const std::string label = key + "[" + std::to_string(i++) + "]";
        Log("%s%s ", indent.c_str(), label.c_str());
        if (element) {
          path.push_back(this);
          element->Dump(path);
          path.pop_back();
        }
      }
      path.pop_back();
      continue;
    }
    // Aligns the bar: key "Name" at depth 2 takes 4 + 4 columns, so 22 spaces fill up to 30. The
    // subtraction is signed because a long key gives a negative number, which means no padding.
    const long padLength = 30 - static_cast<long>(key.size() + 2 * depth);
    const std::string pad(padLength > 0 ? static_cast<size_t>(padLength) : 0, ' ');
    Log("%s%s%s | %s", indent.c_str(), key.c_str(), pad.c_str(), property->AsString().c_str());
    if (auto object = property->AsObject(); object && object.get() != this) {
      path.push_back(this);
      object->Dump(path);
      path.pop_back();
    }
  }
  path.push_back(this);
  for (const auto& child : ChildObjects()) {
    if (child) child->Dump(path);
  }
  path.pop_back();
}

}  // namespace Zell
