#pragma once
// Named properties of a library object: metadata items of a container or track, and settings of
// converters and writers. Keys are NUL-terminated UTF-8; values travel as bytes.

#include <cstddef>
#include <cstdint>

#include "mox/base/CByteArray.h"
#include "mox/base/CDictionary.h"
#include "mox/base/CString.h"

namespace Quillmarsh::Mox {

class IProperties {
 public:
  // Every key with its value (+1), or null when the object has no properties.
  virtual CDictionary<CString, CByteArray>* GetProperties() = 0;
  // The value as text (+1), or null for an unknown key.
  virtual CString* GetPropertyValue(const char* key) = 0;
  // One of the PropertyType codes, 0 for an unknown key.
  virtual uint32_t GetPropertyType(const char* key) = 0;
  // Borrowed: valid as long as the owner. Never null for a non-null key.
  virtual const char* GetPropertyDescription(const char* key) = 0;
  // Copies the value into bytes (at most n); kErrInvalidArg when it does not fit, kErrFailed when absent.
  virtual Status GetProperty(const char* key, size_t n, void* bytes) = 0;
  virtual Status SetProperty(const char* key, size_t n, const void* bytes) = 0;

 protected:
  ~IProperties() = default;
};

// Type codes of property values.
namespace PropertyType {
inline constexpr uint32_t Text = FourCC("utf8");
inline constexpr uint32_t Integer = FourCC("sint");
inline constexpr uint32_t Date = FourCC("date");
inline constexpr uint32_t Xml = FourCC("xml ");
inline constexpr uint32_t Url = FourCC("url ");
inline constexpr uint32_t Html = FourCC("html");
inline constexpr uint32_t Data = FourCC("data");
}  // namespace PropertyType

}  // namespace Quillmarsh::Mox
