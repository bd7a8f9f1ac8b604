/*
 * Works out chroma siting and nominal range from a frame's properties and leaves the target, the
 * converter and the copying to DX9Renda. Init has to set chromaH_, chromaV_ and the range mark
 * before it calls the base Init, since the converter is configured and begun in there.
 */
#include "video/renda/DXVARenda.h"

#include <tuple>

#include "core/util/Log.h"
#include "mox/base/FourCC.h"

using namespace Quillmarsh;

namespace Tavrel {

namespace {
// Shared by all instances and kept until set again, so a test that turns it on must turn it off.
bool initFails = false;
}

void DXVARenda::SetInitFailsForTesting(bool fails) { initFails = fails; }

uint32_t DXVARenda::DxSubsampling(int32_t subsampling, long fieldOrder) {
  switch (subsampling) {
    case Mox::Subsampling::k444:
    case Mox::Subsampling::k422:
    case Mox::Subsampling::k411: return kSubsamplingCosited;
    case Mox::Subsampling::k420:
      // Interlaced 4:2:0 gives 0, which ChromaSiting turns into -1 and -1, the converter's
      // default.
      return fieldOrder == Mox::FieldOrder::kProgressive ? kSubsamplingHorizontallyCosited : 0;
    default: return 0;
  }
}

std::pair<int, int> DXVARenda::ChromaSiting(uint32_t dxSubsampling) {
  if (dxSubsampling == 0) return {-1, -1};
  // Progressive 4:2:0 has code 4, the horizontal bit alone, and gives 0 and 128; code 7 has both
  // bits and gives 0 and 0.
  return {dxSubsampling & kSubsamplingHorizontallyCosited ? 0 : 128,
          dxSubsampling & kSubsamplingVerticallyCosited ? 0 : 128};
}

uint32_t DXVARenda::DxNominalRange(uint32_t colorSpace, bool fullRange) {
  switch (colorSpace) {
    case Mox::ColorSpace::kRec2020:
    case Mox::ColorSpace::kNtsc601:
    case Mox::ColorSpace::kPal601:
    case Mox::ColorSpace::kRec601:
    case Mox::ColorSpace::kRec709: return fullRange ? kNominalRange0_255 : kNominalRange16_235;
    case Mox::ColorSpace::kSRGB: return kNominalRange0_255;
    default: return kNominalRangeUnknown;
  }
}

int64_t DXVARenda::FrameDuration100ns(int64_t frameDuration, int64_t timeScale) {
  // Multiplies first to keep precision: 1001 at a time scale of 30000 gives 333666, while dividing
  // first would give 0.
  return timeScale > 0 ? frameDuration * 10'000'000 / timeScale : 0;
}

bool DXVARenda::Init(DXTools::IDisplayDevice* device, uint32_t format, const Mox::CVideoProperties* properties) {
  if (initFails || !properties) return false;
  frameDuration_ = FrameDuration100ns(properties->GetFrameDuration(), properties->GetTimeScale());
  subsampling_ = DxSubsampling(properties->GetSubsampling(), properties->GetFieldOrder());
  rateNumerator_ = uint32_t(properties->GetTimeScale());
  rateDenominator_ = uint32_t(properties->GetFrameDuration());
  std::tie(chromaH_, chromaV_) = ChromaSiting(subsampling_);
  nominalRange_ = DxNominalRange(properties->GetColorSpace(), properties->IsFullRange());
  // The converter reads the range from the full-range mark of its input.
  auto tagged = MoxPtr<Mox::CVideoProperties>::Create(properties);
  if (!tagged) return false;
  // An unknown range leaves the frame's own mark alone. An sRGB frame becomes full range here
  // whatever its mark said.
  if (nominalRange_ != kNominalRangeUnknown) tagged->SetFullRange(nominalRange_ == kNominalRange0_255);
  if (!DX9Renda::Init(device, format, tagged.get())) return false;
  Zell::Log("DXVA surface format: %s", Mox::FourCCToString(format).c_str());
  return true;
}

bool DXVARenda::Draw(Mox::CVideoSample* sample, std::shared_ptr<CommonSurface>& target) {
  // Assigned before the copy, so target is set even when the copy fails; only the return value
  // tells whether it holds this frame.
  target = target_;
  return target && CopyToSurface(sample, properties_.get(), target->surface9.Get());
}

}  // namespace Tavrel
