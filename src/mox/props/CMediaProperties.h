#pragma once
// Description of one track: time scale, duration (in that scale), format code, bit rate, language and
// the track's metadata (IProperties). Objects handed out by the layer are copies the caller owns and
// may edit; one thread at a time per object.

#include <cstdint>

#include "mox/base/CObject.h"
#include "mox/props/CPropertySet.h"
#include "mox/props/IProperties.h"

namespace Quillmarsh::Mox {

class CMediaProperties : public CObject, public IProperties {
 public:
  static constexpr uint32_t kType = FourCC("mprp");

  virtual long long GetTimeScale() const noexcept { return timeScale_; }
  int64_t GetDuration() const noexcept { return duration_; }
  uint32_t GetFormat() const noexcept { return format_; }
  int64_t GetBitRate() const noexcept { return bitRate_; }
  // NUL characters when the language is unknown (then kErrFailed).
  Status GetLanguage(char& a, char& b, char& c) const noexcept;

  void SetTimeScale(long long scale) noexcept { timeScale_ = scale; }
  void SetFormat(uint32_t format) noexcept { format_ = format; }
  void SetDuration(int64_t duration) noexcept { duration_ = duration; }
  void SetBitRate(int64_t bitRate) noexcept { bitRate_ = bitRate; }
  void SetLanguage(char a, char b, char c) noexcept;

  // ISO 639-2: bibliographic codes become terminology codes ("fre" -> "fra", "ger" -> "deu").
  static void ConvertToTerminologyCodeIfBibliographicCode(char& a, char& b, char& c) noexcept;

  // IProperties over the track's metadata.
  CDictionary<CString, CByteArray>* GetProperties() noexcept override { return metadata_.GetProperties(); }
  CString* GetPropertyValue(const char* key) noexcept override { return metadata_.GetPropertyValue(key); }
  uint32_t GetPropertyType(const char* key) noexcept override { return metadata_.GetPropertyType(key); }
  const char* GetPropertyDescription(const char* key) noexcept override {
    return metadata_.GetPropertyDescription(key);
  }
  Status GetProperty(const char* key, size_t n, void* bytes) noexcept override {
    return metadata_.GetProperty(key, n, bytes);
  }
  Status SetProperty(const char* key, size_t n, const void* bytes) noexcept override {
    return metadata_.SetProperty(key, n, bytes);
  }
  CPropertySet& Metadata() noexcept { return metadata_; }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  explicit CMediaProperties(uint32_t type) noexcept : CObject(type) {}
  // Copies other's values when it is not null.
  CMediaProperties(uint32_t type, const CMediaProperties* other) noexcept;
  ~CMediaProperties() override = default;

  long long timeScale_ = 0;
  int64_t duration_ = 0;
  uint32_t format_ = 0;
  int64_t bitRate_ = 0;
  char language_[3] = {};
  CPropertySet metadata_;
};

}  // namespace Quillmarsh::Mox
