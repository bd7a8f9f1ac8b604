/*
 * Hands the base renderer a copy of the properties with colour space zero and the full-range mark
 * off, so its converter is set up without the frame's own tags.
 */
#include "video/renda/StretchRectRenda.h"

using namespace Quillmarsh;

namespace Tavrel {

bool StretchRectRenda::Init(DXTools::IDisplayDevice* device, uint32_t format, const Mox::CVideoProperties* properties) {
  if (!properties) return false;
  auto plain = MoxPtr<Mox::CVideoProperties>::Create(properties);
  if (!plain) return false;
  // Changed on a copy, so the caller's properties keep their tags.
  plain->SetColorSpace(0);
  plain->SetFullRange(false);
  return DX9Renda::Init(device, format, plain.get());
}

bool StretchRectRenda::Draw(Mox::CVideoSample* sample, std::shared_ptr<CommonSurface>& target) {
  target = target_;
  return target && CopyToSurface(sample, properties_.get(), target->surface9.Get());
}

}  // namespace Tavrel
