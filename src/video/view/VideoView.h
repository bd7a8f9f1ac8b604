#pragma once
// The video view: shows the player's video surface (or the placeholder image while there is none) in
// its widget, with the flair strip below the picture. Each frame the surface draws only re-hands the
// same picture and repaints; layout runs only when a geometry property changes. UI thread only.
#include <cstdint>
#include <memory>

#include <QSize>

#include "video/view/FlairElement.h"
#include "video/view/VideoElement.h"
#include "video/view/VideoViewXp.h"

namespace Tavrel {

class VideoSurface;

class VideoView : public VideoViewXp {
 public:
  VideoView();
  ~VideoView() override;

  void Init() override;
  void DidChangeProperty(const Zell::DProperty& property) override;
  void AttachToWindow(std::shared_ptr<Zell::DWindowXp> window) override;
  Zell::DPlatformView GetPlatformView() override { return Zell::DPlatformView(video_); }

  void UpdateVideo() override;
  void MeasurementsUpdated() override;

  VideoElement* Video() const { return video_; }
  FlairElement* Flair() const { return flair_; }

 private:
  void PlaceFlair();
  // The size in device pixels the whole surface is shown at by the layout; empty while there is no
  // picture or the layout is not the surface's own.
  QSize ShownSurfaceSize(const VideoSurface& surface) const;
  // New pixels in the surface shown: repaint, as the surface changed in place.
  void RepaintIfDrawn(const std::shared_ptr<CommonSurface>& backing);

  VideoElement* video_;  // deleted by the base view with its widget
  FlairElement* flair_;  // a child of video_
  bool attached_ = false;
  uint64_t paintedDirtyCount_ = 0;
};

}  // namespace Tavrel
