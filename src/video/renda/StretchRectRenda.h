#pragma once
// The plain converter: any reader format to BGRA by the bilinear conversion with the frame's own
// defaults (no colour tags read). The last renderer tried. UI thread only.
#include "video/renda/DX9Renda.h"

namespace Tavrel {

class StretchRectRenda : public DX9Renda {
 public:
  bool Init(Quillmarsh::DXTools::IDisplayDevice* device, uint32_t format,
            const Quillmarsh::Mox::CVideoProperties* properties) override;
  bool Draw(Quillmarsh::Mox::CVideoSample* sample, std::shared_ptr<CommonSurface>& target) override;
};

}  // namespace Tavrel
