#pragma once
// One metadata item of a container or a track shown as text: the key, the media layer's description
// of it, its type code and its value. "IsForConsumer" marks the items a viewer shows and edits (the
// container's "com.apple.quicktime." keys and the standard keys offered for adding). UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "mox/props/IProperties.h"

class MoxMetadata : public Zell::DObject {
 public:
  // The media layer's type codes of property values.
  enum class PropertyTypeEnum : unsigned int {
    None = 0,
    Text = Quillmarsh::Mox::PropertyType::Text,
    Integer = Quillmarsh::Mox::PropertyType::Integer,
    Date = Quillmarsh::Mox::PropertyType::Date,
    Xml = Quillmarsh::Mox::PropertyType::Xml,
    Url = Quillmarsh::Mox::PropertyType::Url,
    Html = Quillmarsh::Mox::PropertyType::Html,
    Data = Quillmarsh::Mox::PropertyType::Data,
  };

  static inline const std::string kKeyKey = "Key";
  static inline const std::string kKeyDescriptionKey = "KeyDescription";
  static inline const std::string kValueKey = "Value";
  static inline const std::string kPropertyTypeKey = "PropertyType";
  static inline const std::string kIsForConsumerKey = "IsForConsumer";

  MoxMetadata() = default;
  ~MoxMetadata() override = default;

  // A new item for one key of a property set: its value text, description and type code.
  // "IsForConsumer" stays false. A null key reads as ""; null properties give an item with the key only.
  static std::shared_ptr<MoxMetadata> CreateFromProperties(Quillmarsh::Mox::IProperties* properties, const char* key);
  // One item for every key of the property set, in its order; entries without a key or a value are
  // left out. Empty for null properties.
  static std::vector<std::shared_ptr<MoxMetadata>> CreateAllFromProperties(Quillmarsh::Mox::IProperties* properties);

  Zell::DPropertyT<std::string> key{this, kKeyKey};
  Zell::DPropertyT<std::string> keyDescription{this, kKeyDescriptionKey};
  Zell::DPropertyT<std::string> value{this, kValueKey};
  Zell::DPropertyFourEnumT<PropertyTypeEnum> propertyType{this, kPropertyTypeKey, PropertyTypeEnum::None};
  Zell::DPropertyT<bool> isForConsumer{this, kIsForConsumerKey};
};
