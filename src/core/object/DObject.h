#pragma once
// The base of every model, controller and view: a shared, observable object holding named, typed
// properties, a weak link to its parent and a list of owned children. Values are read and written
// by key path ("Presentation.VideoTrack.DisplaySize", "/Visible"), observed through the objects
// along a path, copied, cleared and dumped. User-interface thread only.

#include <cstdint>
#include <forward_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/object/DCreate.h"
#include "core/object/DObservable.h"
#include "core/values/ValueTypes.h"

namespace Zell {

class DProperty;
class DPropertyVariant;
class DXml;

class DObject : public DObservable {
 public:
  DObject();
  ~DObject() override;

  static const char* StaticType() { return "Object"; }

  void Init() override;
  void ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                          const std::string& key) override;
  int CheckForCircularReferences(std::vector<DSharable*>& visited, std::vector<DSharable*>& path) override;
  std::string DebugName() const override;
  void AddObserverForKeyPath(std::shared_ptr<DSharable> observer, const std::string& keyPath, Executor entry) override;
  void RemoveObserverForKeyPath(std::shared_ptr<DSharable> observer, const std::string& keyPath) override;
  virtual std::string Type() const { return StaticType(); }
  virtual void CopyFrom(std::shared_ptr<DObject> source);

  // Typed writes at a key path: true when at least one property changed. A plain key creates a
  // dynamic property when the object has none; a path whose link designates nothing writes nothing.
  virtual bool SetStringForKeyPath(const std::string& path, const std::string& value);
  virtual bool SetInt32ForKeyPath(const std::string& path, int value);
  virtual bool SetFourForKeyPath(const std::string& path, unsigned int value);
  virtual bool SetInt64ForKeyPath(const std::string& path, int64_t value);
  virtual bool SetBoolForKeyPath(const std::string& path, bool value);
  virtual bool SetDoubleForKeyPath(const std::string& path, double value);
  virtual bool SetColorForKeyPath(const std::string& path, const DColor& value);
  virtual bool SetRectForKeyPath(const std::string& path, const DRect& value);
  virtual bool SetSizeForKeyPath(const std::string& path, const DSize& value);
  virtual bool SetThicknessForKeyPath(const std::string& path, const DThickness& value);
  virtual bool SetObjectForKeyPath(const std::string& path, std::shared_ptr<DObject> value);
  virtual bool SetWeakObjectForKeyPath(const std::string& path, std::weak_ptr<DObject> value);
  virtual bool SetVectorForKeyPath(const std::string& path, DObjectVector value);

  // Clears every property, the children, the parent link and the write permit.
  virtual void Clear();
  virtual void ClearForKeyPath(const std::string& path);

  // Typed reads at a key path: the initial value when nothing is found or the objects disagree.
  virtual std::string AsStringForKeyPath(const std::string& path);
  virtual int AsInt32ForKeyPath(const std::string& path);
  virtual unsigned int AsFourForKeyPath(const std::string& path);
  virtual int64_t AsInt64ForKeyPath(const std::string& path);
  virtual bool AsBoolForKeyPath(const std::string& path);
  virtual double AsDoubleForKeyPath(const std::string& path);
  virtual DColor AsColorForKeyPath(const std::string& path);
  virtual DRect AsRectForKeyPath(const std::string& path);
  virtual DSize AsSizeForKeyPath(const std::string& path);
  virtual DThickness AsThicknessForKeyPath(const std::string& path);
  virtual std::shared_ptr<DObject> AsObjectForKeyPath(const std::string& path);
  virtual DObjectVector AsVectorForKeyPath(const std::string& path);

  // Writes this object into the element: its type as the tag, every property that holds no object
  // as an attribute in key order, each child as a child element. Always true.
  virtual bool Serialize(const std::shared_ptr<DXml>& element);
  // Reads the element's attributes into properties (values, sub-values and bindings) and, when
  // children are allowed, appends the objects the factory makes of its child elements. Always true.
  virtual bool Deserialize(std::shared_ptr<DXml> element);

  virtual bool AllowsChildren() const { return true; }
  // Inserts the child at the index: -1 or past the end appends, 0 or less inserts at the front.
  // A null child is refused.
  virtual void AddChild(std::shared_ptr<DObject> child, int index);
  // Removes every occurrence of the object; its parent link is left as it was.
  virtual void RemoveChild(std::shared_ptr<DObject> child);
  virtual std::shared_ptr<DObject> Parent() const { return parent_.lock(); }

  virtual bool SetValueForKeyPath(const std::string& path, const DProperty& value, bool respectReadOnly);
  virtual bool GetValueForKeyPath(DProperty& target, const std::string& path);
  virtual bool KeyPathResolves(const std::string& path);
  virtual void ClearPropertyForKey(const std::string& key);
  virtual bool IsPopulatedForKeyPath(const std::string& path);
  virtual bool IsVariantForKeyPath(const std::string& path);
  virtual bool IsCorrectTypeForKeyPath(const std::string& path);

  virtual void Dump(std::vector<DObject*>& path);
  // Called by a property around every change of its value: the held objects are unobserved before
  // and observed again after, then the property's key is notified.
  virtual void WillChangeProperty(const DProperty& property);
  virtual void DidChangeProperty(const DProperty& property);
  virtual std::vector<std::shared_ptr<DObject>> ChildObjects() const { return children_; }

  // Notifies the observers of the key, then those of the empty key, with this object as sender.
  void NotifyObservers(const std::string& key);

  template <typename T>
  std::shared_ptr<T> As() {
    return DCast<T>(Sharable());
  }

  void Dump();
  // The class name without its namespaces, with ":" and the Name appended when populated.
  static std::string DebugNameOf(const DObject* object);
  static void LogReferencePath(std::vector<DSharable*>& path);

  // Key paths. Components are separated by "." (a key of the designated objects) and "/" (a key
  // of their children); one leading "." is ignored.
  static bool SplitKeyPath(const std::string& path, std::string& first, std::string& rest);
  static std::string BareKey(const std::string& key);
  static std::string ComposeKeyPath(const std::string& propertyKey, const std::string& key);

  // Registration of the property members; a later property with the same key replaces the earlier.
  void RegisterProperty(DProperty* property);
  const std::map<std::string, DProperty*>& Properties() const { return properties_; }
  // The property under the bare key, or null; never creates one.
  DProperty* FindPropertyForKey(const std::string& key) const;
  // The property under the bare key, creating a dynamic property when there is none; never null.
  DProperty* PropertyForKey(const std::string& key);
  // The objects the first component designates (null elements left out) and the rest of the path.
  bool ResolveKeyPath(const std::string& path, DObjectVector& objects, std::string& rest);
  bool AgreeingObject(const DObjectVector& objects, const std::string& rest, std::shared_ptr<DObject>& first);
  DProperty* PropertyForKeyPath(const std::string& path);
  DProperty* UniformPropertyForKeyPath(const std::string& path, bool& differs);
  static bool EqualsAtKeyPaths(DObject* a, const std::string& pathA, std::shared_ptr<DObject> b,
                               const std::string& pathB);
  static bool GreaterThanAtKeyPaths(DObject* a, const std::string& pathA, std::shared_ptr<DObject> b,
                                    const std::string& pathB);
  static bool GreaterThanOrEqualToAtKeyPaths(DObject* a, const std::string& pathA, std::shared_ptr<DObject> b,
                                             const std::string& pathB);
  bool EqualsValueForKeyPath(const std::string& path, const DProperty& value);
  bool IsEmptyForKeyPath(const std::string& path);
  static bool SetInt32ForKeyPathOfParent(std::weak_ptr<DObject> object, const std::string& key, int value);
  static std::string StringForKeyPathOfParent(std::weak_ptr<DObject> object, const std::string& key);

  template <typename T>
  T ValueForKey(const std::string& key) const;
  // Elements of an object list, or bytes of the text, at a key path; 0 without a property.
  int SizeForKeyPath(const std::string& path);

  void ObserveThroughObject(std::shared_ptr<DObject> object, const std::string& propertyKey);
  void StopObservingThroughObject(std::shared_ptr<DObject> object, const std::string& propertyKey);

  // The one-shot permit that lets one read-only property be written once (copying, counts).
  DProperty* ReadOnlyWritePermit() const { return readOnlyWritePermit_; }
  void SetReadOnlyWritePermit(DProperty* property) { readOnlyWritePermit_ = property; }

  // Grants the permit for one internal write and withdraws it afterwards, so that a permit the
  // write did not consume can never let a later outside write through.
  class ScopedWritePermit {
   public:
    ScopedWritePermit(DObject& object, DProperty* property) : object_(object) {
      object_.SetReadOnlyWritePermit(property);
    }
    ~ScopedWritePermit() { object_.SetReadOnlyWritePermit(nullptr); }
    ScopedWritePermit(const ScopedWritePermit&) = delete;
    ScopedWritePermit& operator=(const ScopedWritePermit&) = delete;

   private:
    DObject& object_;
  };

 private:
  template <typename Recurse, typename Write>
  bool SetForKeyPath(const std::string& path, Recurse recurse, Write write);
  template <typename T, typename Recurse>
  T GetForKeyPath(const std::string& path, Recurse recurse);
  // Drops from this object's list of keyPath the entries made for the holder's registrations under
  // holderKey (every one when all is set, else those the holder no longer backs), then prunes the
  // objects further down the path the same way.
  void PruneRegistrations(DObject& holder, const std::string& holderKey, const std::string& keyPath, bool all);
  // Whether the registration under key that `made` was made for is still here: the entry it copies,
  // or for a forwarding entry any live entry of the key.
  bool BacksRegistration(const std::string& key, const Executor& made) const;
  // An entry without callbacks for this object, made for its registration under key.
  Executor ForwardingEntry(const std::string& key);

  std::map<std::string, DProperty*> properties_;
  std::weak_ptr<DObject> parent_;
  std::vector<std::shared_ptr<DObject>> children_;
  std::forward_list<DPropertyVariant> dynamicProperties_;
  DProperty* readOnlyWritePermit_ = nullptr;
};

}  // namespace Zell
