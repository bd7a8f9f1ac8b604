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
  item->value = std::string(fetched ? fetched->GetChars() : "");
  return item;
}
