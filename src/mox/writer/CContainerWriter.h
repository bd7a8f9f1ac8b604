#pragma once

#include "mox/base/CObject.h"
#include "mox/props/CPropertySet.h"
#include "mox/props/IProperties.h"

namespace Quillmarsh::Mox {

// The movie-level settings of an asset writer: metadata items (UTF-8 values, written as QuickTime
// metadata), the start time code and the writer settings. Any thread; read when the header is written.
class CContainerWriter : public CObject, public IProperties {
 public:
  static constexpr uint32_t kType = FourCC("cwtr");

  CContainerWriter() noexcept;
  CDictionary<CString, CByteArray>* GetProperties() noexcept override { return set_.GetProperties(); }
  CString* GetPropertyValue(const char* key) noexcept override { return set_.GetPropertyValue(key); }
  uint32_t GetPropertyType(const char* key) noexcept override { return set_.GetPropertyType(key); }
  const char* GetPropertyDescription(const char* key) noexcept override { return set_.GetPropertyDescription(key); }
  Status GetProperty(const char* key, size_t n, void* bytes) noexcept override {
    return set_.GetProperty(key, n, bytes);
  }
  Status SetProperty(const char* key, size_t n, const void* bytes) noexcept override;
  const CPropertySet& Settings() const noexcept { return set_; }
  // A 4-byte integer setting, or the fallback when it was never set.
  int32_t GetInt(const char* key, int32_t fallback) const noexcept;
  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 private:
  ~CContainerWriter() override = default;
  CPropertySet set_;
};

}  // namespace Quillmarsh::Mox
