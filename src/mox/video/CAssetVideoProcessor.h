#pragma once

#include <memory>

#include "mox/sample/CSubtitleSample.h"
#include "mox/sample/CVideoSample.h"
#include "mox/video/CVideoFilter.h"

namespace Quillmarsh::Mox {

// The frame processor: crop, deinterlace, resize with a fill colour, and packed 'BGRA' output, over a
// libavfilter graph rebuilt at Begin. By itself it works one frame at a time (a frame added is the frame
// taken, deinterlaced from within itself); inside a composition it streams, deinterlacing across frames,
// and flushes at the end. Every setter works from defaults when another was never called. One thread at
// a time.
class CAssetVideoProcessor : public CVideoFilter {
 public:
  static constexpr uint32_t kType = FourCC("avpr");

  Status SetInputProperties(const CVideoProperties* props);
  // 0 none, 1 one frame per frame, 2 one frame per field (rate and time scale double).
  Status SetDeinterlacingMode(int32_t mode);
  Status SetTargetFieldOrder(int32_t order);
  Status SetCrop(Rectangle32 insets);
  // 4 stretch to the target; 3 fill it, cropping; 2 fit inside, filled with the colour; other values
  // no scaling, centred crop or pad. The colour is red, green, blue, alpha in 0..1.
  Status SetResizeMode(int32_t mode, double r, double g, double b, double a);
  Status SetTargetDimensions(int32_t width, int32_t height);
  // Preview size and clean aperture only describe the output (its properties); no pixels change.
  Status SetPreviewDimensions(int32_t width, int32_t height);
  Status SetCleanAperture(Rectangle32 insets);
  Status ForceFormatConversion(bool force);
  Status GetOutputProperties(CVideoProperties*& out);  // +1; valid after Begin

  Status Begin() override;
  Status End() override;
  // burnIn: a subtitle sample whose data is a CSubtitleGraphicsDataReference, drawn into the output
  // at the output size (null, or a gap without data, draws nothing).
  Status AddSourceSample(CVideoSample* video, CSubtitleSample* burnIn);
  Status GetTargetSample(CVideoSample*& out);

  // Composition use: frames stream through the temporal filters; GetTargetSample answers
  // kNotYetAvailable while the graph needs more input; Flush ends the input.
  void SetStreaming(bool streaming);
  Status Flush();
  bool IsType(uint32_t type) const noexcept override;

  struct Impl;

 protected:
  CAssetVideoProcessor() noexcept;
  ~CAssetVideoProcessor() override;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmarsh::Mox
