#pragma once
// Draws 'BGRA' frames by one strided copy straight into its lockable target. UI thread only.
#include "video/renda/DX9Renda.h"

namespace Tavrel {

class RGBRenda : public DX9Renda {
 public:
  // Refuses frames that are not 'BGRA' in memory: it has no converter.
  bool Init(Quillmarsh::DXTools::IDisplayDevice* device, uint32_t format,
            const Quillmarsh::Mox::CVideoProperties* properties) override;
  bool Draw(Quillmarsh::Mox::CVideoSample* sample, std::shared_ptr<CommonSurface>& target) override;
};

}  // namespace Tavrel
