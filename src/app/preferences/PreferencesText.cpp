#include "app/preferences/PreferencesText.h"

#include "core/object/DObject.h"
#include "core/properties/DProperty.h"
#include "core/xml/DXml.h"

namespace Zell {

void SerializeObject(DObject& object, const std::shared_ptr<DXml>& element) {
  if (!element) return;
  element->SetTag(object.Type());
  for (const auto& [key, property] : object.Properties()) {
    // Object-valued settings are stored as text; a held object has no attribute form.
    if (property == nullptr || property->IsObject()) continue;
    element->SetAttribute(key, property->AsString());
  }
  for (const auto& child : object.ChildObjects()) {
    if (child) SerializeObject(*child, element->CreateChild(child->Type()));
  }
}

std::string PreferencesFileText(DObject& object) {
  auto document = DXml::Create(std::string());
  auto element = document->CreateChild("Preferences");
  SerializeObject(object, element);
  return std::string(kPreferencesHeader) + "\n" + element->Print();
}

}  // namespace Zell
