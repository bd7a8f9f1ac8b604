#include "app/preferences/DPreferencesXp.h"

#include "app/preferences/PreferencesText.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"

namespace Zell {

bool DPreferencesXp::SetObjectForKeyPath(const std::string& path, std::shared_ptr<DObject> value) {
  if (!value) return false;
  auto scratch = DXml::Create("<Object/>");
  auto element = scratch ? scratch->ChildByTag(std::string()) : nullptr;
  if (!element) return false;
  value->Serialize(element);
  return SetStringForKeyPath(path, element->Print());
}

bool DPreferencesXp::SetWeakObjectForKeyPath(const std::string& path, std::weak_ptr<DObject> value) {
  return SetObjectForKeyPath(path, value.lock());
}

std::shared_ptr<DObject> DPreferencesXp::AsObjectForKeyPath(const std::string& path) {
  const std::string text = AsStringForKeyPath(path);
  if (text.empty()) return nullptr;
  // The parser logs text that is no XML; the factory makes nothing of a text node or an unknown tag.
  auto document = DXml::Create(text);
  return document ? DObjectFactory::CreateObject(document) : nullptr;
}

}  // namespace Zell
