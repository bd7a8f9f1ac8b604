#pragma once
// Description of a subtitle or caption track: time scale, duration, format, language and metadata.

#include "mox/props/CMediaProperties.h"

namespace Quillmarsh::Mox {

class CSubtitleProperties : public CMediaProperties {
 public:
  static constexpr uint32_t kType = FourCC("sprp");

  CSubtitleProperties() noexcept : CMediaProperties(kType) {}
  explicit CSubtitleProperties(const CSubtitleProperties* other) noexcept : CMediaProperties(kType, other) {}

  bool IsType(uint32_t type) const noexcept override { return type == kType || CMediaProperties::IsType(type); }

 protected:
  ~CSubtitleProperties() override = default;
};

}  // namespace Quillmarsh::Mox
