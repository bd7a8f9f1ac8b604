/*
 * Copies the properties of a container or track into metadata items, either for one key or for
 * each usable entry of the property dictionary.
 */
#include "media/asset/MoxMetadata.h"

#include "media/base/MoxPtr.h"

using namespace Quillmarsh::Mox;

std::shared_ptr<MoxMetadata> MoxMetadata::CreateFromProperties(IProperties* properties, const char* key) {
  const char* name = key ? key : "";
  // The value is fetched before the item exists and held until its text is stored.
  auto fetched = MoxPtr<CString>::FromReturned(properties ? properties->GetPropertyValue(name) : nullptr);
  auto item = Zell::DCreate<MoxMetadata>();
  item->key = std::string(name);
  if (!properties) return item;
  const char* description = properties->GetPropertyDescription(name);
  item->keyDescription = std::string(description ? description : "");
  item->propertyType = static_cast<PropertyTypeEnum>(properties->GetPropertyType(name));
  // A key whose value cannot be fetched still gives an item, with its description and type but an
  // empty value.
  item->value = std::string(fetched ? fetched->GetChars() : "");
  return item;
}

std::vector<std::shared_ptr<MoxMetadata>> MoxMetadata::CreateAllFromProperties(IProperties* properties) {
  std::vector<std::shared_ptr<MoxMetadata>> items;
  if (!properties) return items;
  auto dictionary = MoxPtr<CDictionary<CString, CByteArray>>::FromReturned(properties->GetProperties());
  if (!dictionary) return items;
  for (int32_t i = 0; i < dictionary->GetCount(); ++i) {
    auto key = MoxPtr<CString>::FromReturned(dictionary->GetKeyAt(i));
    auto value = MoxPtr<CByteArray>::FromReturned(dictionary->GetValueAt(i));
    // The dictionary's bytes only show that a value is present; CreateFromProperties fetches the
    // value again by key, as text. The key's holder must live through that call, which reads its
    // characters.
    if (!key || !value) continue;
    items.push_back(CreateFromProperties(properties, key->GetChars()));
  }
  return items;
}
