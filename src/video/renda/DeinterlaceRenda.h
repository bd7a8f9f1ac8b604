#pragma once
// Deinterlaces each frame with the media layer's processor (after a conversion to BGRA in memory
// when the reader gives another format), then copies the result into its target. UI thread only.
#include "mox/video/CAssetVideoProcessor.h"
#include "video/renda/RGBRenda.h"

namespace Tavrel {

class DeinterlaceRenda : public RGBRenda {
 public:
  ~DeinterlaceRenda() override;
  // Always 'BGRA'; any reader format.
  bool Init(Quillmarsh::DXTools::IDisplayDevice* device, uint32_t format,
            const Quillmarsh::Mox::CVideoProperties* properties) override;
  bool Draw(Quillmarsh::Mox::CVideoSample* sample, std::shared_ptr<CommonSurface>& target) override;

 private:
  bool EnsureFormatConverter();
  bool EnsureDeinterlacer();

  MoxPtr<Quillmarsh::Mox::CVideoFormatConverter> rgbConverter_;
  MoxPtr<Quillmarsh::Mox::CAssetVideoProcessor> processor_;
  MoxPtr<Quillmarsh::Mox::CVideoProperties> processorProperties_;
};

}  // namespace Tavrel
