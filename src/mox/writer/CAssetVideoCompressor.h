#pragma once

#include "mox/writer/CAssetVideoWriter.h"

namespace Quillmarsh::Mox {

// An encoding video writer: encoder 'appr' is ProRes (prores_ks), the flavour chosen by the properties'
// format code ('apco', 'apcs', 'apcn', 'apch' (default), 'ap4h', 'ap4x'); size, rate, field order,
// aspect ratio and colour come from the properties.
class CAssetVideoCompressor : public CAssetVideoWriter {
 public:
  static constexpr uint32_t kType = FourCC("avcp");
  static constexpr uint32_t kProRes = FourCC("appr");

  CAssetVideoCompressor(CVideoProperties* output, unsigned encoder) noexcept;
  uint32_t GetEncoder() const override { return encoder_; }
  bool IsType(uint32_t type) const noexcept override;

 private:
  ~CAssetVideoCompressor() override = default;
  uint32_t encoder_;
};

}  // namespace Quillmarsh::Mox
