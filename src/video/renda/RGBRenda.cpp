#include "video/renda/RGBRenda.h"

using namespace Quillmarsh;

namespace Tavrel {

bool RGBRenda::Init(DXTools::IDisplayDevice* device, uint32_t format, const Mox::CVideoProperties* properties) {
  properties_.Acquire(const_cast<Mox::CVideoProperties*>(properties));
  device_ = device;
  // A '24BG' reader also maps to 'BGRA' but needs a conversion, which the next renderer does.
  if (!properties || properties->GetFormat() != format || properties->GetWidth() <= 0 || properties->GetHeight() <= 0)
    return false;
  if (!CreateRenderTarget(properties)) return false;
  format_ = format;
  return true;
}

bool RGBRenda::Draw(Mox::CVideoSample* sample, std::shared_ptr<CommonSurface>& target) {
  target = target_;
  return target && CopyToSurface(sample, properties_.get(), target->surface9.Get());
}

}  // namespace Tavrel
