#include "mox/props/CMediaProperties.h"

#include <cstring>

namespace Quillmarsh::Mox {

namespace {

// The ISO 639-2 languages with distinct bibliographic (B) and terminology (T) codes.
constexpr const char* kBibliographicToTerminology[][2] = {
    {"alb", "sqi"}, {"arm", "hye"}, {"baq", "eus"}, {"bur", "mya"}, {"chi", "zho"}, {"cze", "ces"}, {"dut", "nld"},
    {"fre", "fra"}, {"geo", "kat"}, {"ger", "deu"}, {"gre", "ell"}, {"ice", "isl"}, {"mac", "mkd"}, {"mao", "mri"},
    {"may", "msa"}, {"per", "fas"}, {"rum", "ron"}, {"slo", "slk"}, {"tib", "bod"}, {"wel", "cym"},
};

}  // namespace

CMediaProperties::CMediaProperties(uint32_t type, const CMediaProperties* other) noexcept
    : CObject(type), metadata_(other ? CPropertySet(other->metadata_) : CPropertySet()) {
  if (!other) return;
  timeScale_ = other->timeScale_;
  duration_ = other->duration_;
  format_ = other->format_;
  bitRate_ = other->bitRate_;
  std::memcpy(language_, other->language_, sizeof language_);
}

Status CMediaProperties::GetLanguage(char& a, char& b, char& c) const noexcept {
  a = language_[0];
  b = language_[1];
  c = language_[2];
  return a ? kOK : kErrFailed;
}

void CMediaProperties::SetLanguage(char a, char b, char c) noexcept {
  language_[0] = a;
  language_[1] = b;
  language_[2] = c;
}

void CMediaProperties::ConvertToTerminologyCodeIfBibliographicCode(char& a, char& b, char& c) noexcept {
  for (const auto& pair : kBibliographicToTerminology) {
    if (pair[0][0] == a && pair[0][1] == b && pair[0][2] == c) {
      a = pair[1][0];
      b = pair[1][1];
      c = pair[1][2];
      return;
    }
  }
}

}  // namespace Quillmarsh::Mox
