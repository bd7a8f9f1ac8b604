// Writing an object into an XML element and reading it back (DObject::Serialize / Deserialize).

#include "core/bindings/DBindingFunctions.h"
#include "core/object/DObject.h"
#include "core/properties/DProperty.h"
#include "core/util/Log.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"

namespace Zell {
namespace {

// Serialising recurses into the children; a child list that loops back, or a tree built deeper than
// any document could be, ends here instead of on the stack.
thread_local int serializeDepth = 0;

class SerializeLevel {
 public:
  SerializeLevel() { ++serializeDepth; }
  ~SerializeLevel() { --serializeDepth; }
  SerializeLevel(const SerializeLevel&) = delete;
  SerializeLevel& operator=(const SerializeLevel&) = delete;
};

}  // namespace

bool DObject::Serialize(const std::shared_ptr<DXml>& element) {
  if (!element) return true;
  SerializeLevel level;
  element->SetTag(Type());
  for (const auto& [key, property] : properties_) {
    // A held object has no attribute text that reads back as that object; writing its empty element
    // would read back as an extra child. Object-valued properties are therefore not written.
    if (!property || property->IsObject()) continue;
    element->SetAttribute(key, property->AsString());
  }
  if (serializeDepth > DObjectFactory::kMaxNestingDepth) {
    Log("DObject::Serialize : children nested deeper than %d levels are not written", DObjectFactory::kMaxNestingDepth);
    return true;
  }
  for (const auto& child : ChildObjects()) {
    if (!child) continue;
    child->Serialize(element->CreateChild(child->Type()));
  }
  return true;
}

bool DObject::Deserialize(std::shared_ptr<DXml> element) {
  if (!element || !element->GetNode()) return true;
  // Attributes and children are walked along their lists: positional lookups would make a wide
  // element cost quadratic time.
  for (auto* attribute = element->GetNode()->first_attribute(); attribute; attribute = attribute->next_attribute()) {
    const std::string name(attribute->name(), attribute->name_size());
    const std::string value(attribute->value(), attribute->value_size());
    std::string keyPath, functionName;
    DProperty::BindingFunction function;
    bool binding = DBindingFunctions::ParseFunctionalBinding(value, keyPath, functionName, function);
    if (!binding && value.size() > 2 && value[0] == '{') {
      // The last character is not examined: "{Name" binds Nam.
      binding = true;
      keyPath = value.substr(1, value.size() - 2);
      function = nullptr;
    }
    if (binding) {
      DProperty* property = FindPropertyForKey(name);
      if (!property) {
        SetStringForKeyPath(name, std::string());
        property = FindPropertyForKey(name);
      }
      if (property) {
        property->SetBindingPath(keyPath);
        property->SetBindingFunction(std::move(function));
      }
      continue;
    }
    const size_t dot = name.find('.');
    if (dot != std::string::npos) {
      if (DProperty* property = FindPropertyForKey(name.substr(0, dot))) {
        property->SetSubValue(name.substr(dot + 1), value);
      } else {
        Log("DObject::Deserialize : cannot find sub value %s\n", name.c_str());
      }
      continue;
    }
    SetStringForKeyPath(name, value);
  }
  if (!AllowsChildren()) return true;
  for (auto* node = element->GetNode()->first_node(); node; node = node->next_sibling()) {
    if (node->type() != rapidxml::node_element) continue;
    if (auto object = DObjectFactory::CreateObject(element->Wrap(node))) AddChild(object, -1);
  }
  return true;
}

}  // namespace Zell
