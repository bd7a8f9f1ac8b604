#include "mox/sample/CSubtitleGraphicsDataReference.h"

namespace Quillmarsh::Mox {

CSubtitleGraphicsDataReference::CSubtitleGraphicsDataReference(std::string header, std::string event) noexcept
    : CMediaSampleDataReference(kType), header_(std::move(header)), event_(std::move(event)) {}

CSubtitleGraphicsDataReference* CSubtitleGraphicsDataReference::CreateText(const char* header, const char* event) {
  if (!event) return nullptr;
  try {
    return new CSubtitleGraphicsDataReference(header ? header : "", event);
  } catch (...) {
    return nullptr;
  }
}

bool CSubtitleGraphicsDataReference::IsType(uint32_t type) const noexcept {
  return type == kType || CMediaSampleDataReference::IsType(type);
}

}  // namespace Quillmarsh::Mox
