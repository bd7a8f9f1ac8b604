#include "mox/sample/CSubtitleGraphicsDataReference.h"

namespace Quillmarsh::Mox {

CSubtitleGraphicsDataReference::CSubtitleGraphicsDataReference(std::string header,
                                                               std::vector<TextEvent> events) noexcept
    : CMediaSampleDataReference(kType), header_(std::move(header)), events_(std::move(events)) {}

CSubtitleGraphicsDataReference* CSubtitleGraphicsDataReference::CreateText(const char* header, const char* event) {
  if (!event) return nullptr;
  try {
    return CreateText(header, std::vector<TextEvent>{{event, 0}});
  } catch (...) {
    return nullptr;
  }
}

CSubtitleGraphicsDataReference* CSubtitleGraphicsDataReference::CreateText(const char* header,
                                                                           std::vector<TextEvent> events) {
  try {
    return new CSubtitleGraphicsDataReference(header ? header : "", std::move(events));
  } catch (...) {
    return nullptr;
  }
}

const std::string& CSubtitleGraphicsDataReference::GetEvent() const noexcept {
  static const std::string none;
  return events_.empty() ? none : events_.front().line;
}

bool CSubtitleGraphicsDataReference::IsType(uint32_t type) const noexcept {
  return type == kType || CMediaSampleDataReference::IsType(type);
}

}  // namespace Quillmarsh::Mox
