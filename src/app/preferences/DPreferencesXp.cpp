#include "app/preferences/DPreferencesXp.h"

#include "app/preferences/PreferencesText.h"
#include "core/xml/DXml.h"

namespace Zell {

bool DPreferencesXp::SetObjectForKeyPath(const std::string& path, std::shared_ptr<DObject> value) {
  if (!value) return false;
  auto scratch = DXml::Create("<Object/>");
  auto element = scratch ? scratch->ChildByTag(std::string()) : nullptr;
  if (!element) return false;
  SerializeObject(*value, element);
  return SetStringForKeyPath(path, element->Print());
}

bool DPreferencesXp::SetWeakObjectForKeyPath(const std::string& path, std::weak_ptr<DObject> value) {
  return SetObjectForKeyPath(path, value.lock());
}

}  // namespace Zell
