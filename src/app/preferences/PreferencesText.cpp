/*
 * Serialises the object into a fresh document, giving the text that DPreferences writes and
 * compares with the file.
 */
#include "app/preferences/PreferencesText.h"

#include "core/object/DObject.h"
#include "core/xml/DXml.h"

namespace Zell {

std::string PreferencesFileText(DObject& object) {
  auto document = DXml::Create(std::string());
  auto element = document->CreateChild("Preferences");
  object.Serialize(element);
  return std::string(kPreferencesHeader) + "\n" + element->Print();
}

}  // namespace Zell
