#pragma once
// An ordered, thread-safe set of named values with a type code each: the storage behind IProperties of
// containers and tracks. Keys are unique (setting a key again replaces its value in place).

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mox/props/IProperties.h"

namespace Quillmarsh::Mox {

class CPropertySet {
 public:
  CPropertySet() = default;
  CPropertySet(const CPropertySet& other);
  CPropertySet& operator=(const CPropertySet&) = delete;

  // Stores bytes under key; type 0 guesses the type from the key and the text.
  Status Set(std::string_view key, std::string_view value, uint32_t type = 0) noexcept;
  bool Contains(std::string_view key) const noexcept;
  size_t GetCount() const noexcept;

  // The IProperties operations.
  CDictionary<CString, CByteArray>* GetProperties() const noexcept;
  CString* GetPropertyValue(const char* key) const noexcept;
  uint32_t GetPropertyType(const char* key) const noexcept;
  const char* GetPropertyDescription(const char* key) const noexcept;
  Status GetProperty(const char* key, size_t n, void* bytes) const noexcept;
  Status SetProperty(const char* key, size_t n, const void* bytes) noexcept;

  static uint32_t GuessType(std::string_view key, std::string_view value) noexcept;

 private:
  struct Entry {
    std::string key;
    std::string value;
    uint32_t type;
  };
  const Entry* Find(std::string_view key) const noexcept;  // needs mutex_

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;                            // guarded by mutex_
  mutable std::set<std::string, std::less<>> described_;  // guarded by mutex_; stable texts for unknown keys
};

}  // namespace Quillmarsh::Mox
