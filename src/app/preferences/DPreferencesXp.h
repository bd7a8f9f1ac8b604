#pragma once
// The settings object's portable half: the framework's one setting "LogLevel", and object-valued
// settings stored as the XML text of the object. The product derives its own preferences class and
// declares its settings as typed properties. UI thread only.

#include <memory>
#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"

namespace Zell {

class DXml;

class DPreferencesXp : public DObject {
 public:
  static constexpr const char* kLogLevel = "LogLevel";

  static const char* StaticType() { return "Preferences"; }
  std::string Type() const override { return StaticType(); }

  // An object is stored as the text of its serialised element at the path; null stores nothing
  // and gives false. An expired weak pointer is a null object.
  bool SetObjectForKeyPath(const std::string& path, std::shared_ptr<DObject> value) override;
  bool SetWeakObjectForKeyPath(const std::string& path, std::weak_ptr<DObject> value) override;
  // A new object made by the object factory from the text stored at the path (the element's tag
  // names its type); null when nothing is stored or the text is no element of a registered type.
  // Changing the object changes no setting until it is stored again.
  std::shared_ptr<DObject> AsObjectForKeyPath(const std::string& path) override;

  // The log level the application hands to the logger once, at start-up.
  DPropertyT<int> logLevel_{this, kLogLevel};
};

}  // namespace Zell
