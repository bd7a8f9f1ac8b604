#pragma once
// The surface the player shows frames and subtitles through, on a display device of its own: picks
// the first renderer that takes the format, draws each new frame into the renderer's target, opens
// rendered subtitles without a copy and keeps the shown frame in its pool. UI thread only.
#include <memory>

#include "animation/hub/ComPtr.h"
#include "animation/hub/IDisplayDevice.h"
#include "video/drawing/VideoSurfaceXp.h"
#include "video/renda/Renda.h"
#include "video/surface/CommonSurfacePool.h"

namespace Tavrel {

class VideoSurface : public VideoSurfaceXp {
 public:
  VideoSurface();
  ~VideoSurface() override;

  bool CanSetFormat(uint32_t fourcc) override;
  bool SetFormat(const Quillmarsh::Mox::CVideoProperties* properties,
                 Quillmarsh::Mox::CGraphicsContext* context) override;
  void ResetFormat() override;
  uint32_t DefaultMoxFormat() override;
  bool DrawVideoSample(Quillmarsh::Mox::CVideoSample* sample) override;
  bool DrawSubtitleSample(Quillmarsh::Mox::CGraphicsSurfaceDataReference* renderedSubtitle) override;

  // The size in pixels the whole frame is shown at (0 by 0: its own). Frames are then converted
  // straight to that size, so that painting them scales nothing; the frame on show is drawn again
  // at once. A renderer that cannot scale keeps the frame's size.
  void SetShownSize(int32_t width, int32_t height);

  // The frame and the subtitle to paint, null when none.
  const QImage* Backing() const;
  const QImage* SubtitleBacking() const;
  // The surface whose pixels Backing shows; whoever paints them keeps it.
  std::shared_ptr<CommonSurface> BackingSurface() const;

  Renda* Renderer() const { return renda_.get(); }
  CommonSurfacePool* Pool() const { return pool_.get(); }
  std::shared_ptr<CommonSurface> SubtitleSurface() const { return subtitle_; }

 private:
  bool EnsureDeinterlacer();

  ComPtr<Quillmarsh::DXTools::IDisplayDevice> device_;
  std::shared_ptr<Renda> renda_;
  std::shared_ptr<Renda> deinterlacer_;
  std::shared_ptr<CommonSurfacePool> pool_;
  std::shared_ptr<CommonSurface> subtitle_;
};

}  // namespace Tavrel
