#pragma once
// The colour-converting renderer: Y'CbCr to BGRA with the matrix of the frame's colour-space tag, its
// nominal range and its chroma siting, in one conversion into the target. UI thread only.
#include <utility>

#include "video/renda/DX9Renda.h"

namespace Tavrel {

class DXVARenda : public DX9Renda {
 public:
  // Values of the processing description.
  static constexpr uint32_t kSubsamplingCosited = 7, kSubsamplingHorizontallyCosited = 4,
                            kSubsamplingVerticallyCosited = 2;
  static constexpr uint32_t kNominalRangeUnknown = 0, kNominalRange0_255 = 1, kNominalRange16_235 = 2;

  bool Init(Quillmarsh::DXTools::IDisplayDevice* device, uint32_t format,
            const Quillmarsh::Mox::CVideoProperties* properties) override;
  bool Draw(Quillmarsh::Mox::CVideoSample* sample, std::shared_ptr<CommonSurface>& target) override;

  // Chroma siting of a subsampling code; 4:2:0 is horizontally cosited only when progressive.
  static uint32_t DxSubsampling(int32_t subsampling, long fieldOrder);
  // The converter's chroma siting of those values: 0 on a cosited axis, else 128 (centred); -1 for
  // both when the siting is unknown.
  static std::pair<int, int> ChromaSiting(uint32_t dxSubsampling);
  // Limited range for the Y'CbCr colour spaces unless the frame is marked full range; full for sRGB.
  static uint32_t DxNominalRange(uint32_t colorSpace, bool fullRange);
  // Frame duration in 100 ns units (0 without a time scale).
  static int64_t FrameDuration100ns(int64_t frameDuration, int64_t timeScale);

  int64_t FrameDuration() const { return frameDuration_; }
  uint32_t ChromaSubsampling() const { return subsampling_; }
  uint32_t NominalRange() const { return nominalRange_; }
  // The input and output frequency: time scale over frame duration.
  uint32_t RateNumerator() const { return rateNumerator_; }
  uint32_t RateDenominator() const { return rateDenominator_; }

  // Test seam: every Init fails, as on a machine without the processing this renderer needs.
  static void SetInitFailsForTesting(bool fails);

 private:
  int64_t frameDuration_ = 0;
  uint32_t subsampling_ = 0;
  uint32_t nominalRange_ = 0;
  uint32_t rateNumerator_ = 0;
  uint32_t rateDenominator_ = 0;
};

}  // namespace Tavrel
