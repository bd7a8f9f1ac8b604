#pragma once
// The settings object's portable half: the framework's one setting "LogLevel". The product derives
// its own preferences class and declares its settings as typed properties. UI thread only.

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"

namespace Zell {

class DPreferencesXp : public DObject {
 public:
  static constexpr const char* kLogLevel = "LogLevel";

  static const char* StaticType() { return "Preferences"; }
  std::string Type() const override { return StaticType(); }

  // The log level the application hands to the logger once, at start-up.
  DPropertyT<int> logLevel_{this, kLogLevel};
};

}  // namespace Zell
