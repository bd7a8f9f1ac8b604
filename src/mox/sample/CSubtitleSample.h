#pragma once

#include "mox/sample/CMediaSample.h"

namespace Quillmarsh::Mox {

// A subtitle interval [composition time, + duration); without data reference it is a gap.
class CSubtitleSample : public CMediaSample {
 public:
  static constexpr uint32_t kType = FourCC("ssmp");

  CSubtitleSample() noexcept;
  bool IsType(uint32_t type) const noexcept override;
};

}  // namespace Quillmarsh::Mox
