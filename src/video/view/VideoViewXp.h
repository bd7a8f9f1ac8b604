#pragma once
// The portable half of the video view: the geometry the player feeds in, the surface or placeholder
// it shows, and the layout of the picture, the flair strip below it and the gutters inside its edges.
// The Qt half paints from the outputs. UI thread only.
#include <memory>
#include <string>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "video/drawing/VideoSurfaceXp.h"
#include "views/images/DImageXp.h"
#include "views/view/DBaseView.h"

namespace Tavrel {

class VideoViewXp : public Zell::DBaseView {
 public:
  static constexpr const char* kDisplaySize = "DisplaySize";
  static constexpr const char* kDisplaySrcRect = "DisplaySrcRect";
  static constexpr const char* kDisplayDstRect = "DisplayDstRect";
  static constexpr const char* kVideoGutter = "VideoGutter";
  static constexpr const char* kGutterTint = "GutterTint";
  static constexpr const char* kFlairHeight = "FlairHeight";
  static constexpr const char* kFlairPadding = "FlairPadding";
  static constexpr const char* kSurface = "Surface";
  static constexpr const char* kPlaceholderImage = "PlaceholderImage";
  static constexpr const char* kVideoValid = "VideoValid";
  static constexpr const char* kFlairValid = "FlairValid";
  static constexpr const char* kVideoSrcRect = "VideoSrcRect";
  static constexpr const char* kVideoDstRect = "VideoDstRect";
  static constexpr const char* kVideoFulRect = "VideoFulRect";
  static constexpr const char* kFlairSrcRect = "FlairSrcRect";
  static constexpr const char* kFlairDstRect = "FlairDstRect";
  static constexpr const char* kGutterDstThickness = "GutterDstThickness";
  static constexpr const char* kVideoSurfaceSize = "VideoSurfaceSize";
  static constexpr const char* kVideoDisplaySize = "VideoDisplaySize";
  static constexpr const char* kVideoDisplayScale = "VideoDisplayScale";
  static constexpr const char* kSubtitleClearance = "SubtitleClearance";

  static const char* StaticType() { return "VideoView"; }
  std::string Type() const override { return StaticType(); }
  bool AllowsChildren() const override { return true; }

  void WillChangeProperty(const Zell::DProperty& property) override;
  void DidChangeProperty(const Zell::DProperty& property) override;

  // Recomputes every output from the frame and the inputs.
  void UpdateMeasurements();
  // Hands the current pictures to the Qt side.
  virtual void UpdateVideo() = 0;
  // The outputs changed: the Qt side repaints.
  virtual void MeasurementsUpdated() = 0;

  // Inputs, in display units at scale 1 unless said otherwise.
  Zell::DPropertyT<Zell::DSize> displaySize_{this, kDisplaySize};
  Zell::DPropertyT<Zell::DRect> displaySrcRect_{this, kDisplaySrcRect};  // surface pixels
  Zell::DPropertyT<Zell::DRect> displayDstRect_{this, kDisplayDstRect};
  Zell::DPropertyT<Zell::DThickness> videoGutter_{this, kVideoGutter};
  Zell::DPropertyT<Zell::DColor> gutterTint_{this, kGutterTint, Zell::DColor(0.5, 0.5, 0.5, 0.5)};
  Zell::DPropertyT<double> flairHeight_{this, kFlairHeight};
  Zell::DPropertyT<double> flairPadding_{this, kFlairPadding};
  Zell::DPropertyObjectT<VideoSurfaceXp> surface_{this, kSurface};
  Zell::DPropertyObjectT<Zell::DImageXp> placeholderImage_{this, kPlaceholderImage};
  // The band at the view's foot that controls lie over: the subtitle is drawn lifted clear of it.
  Zell::DPropertyT<double> subtitleClearance_{this, kSubtitleClearance};

  // Outputs; rectangles in view coordinates unless said otherwise.
  Zell::DPropertyT<bool> videoValid_{this, kVideoValid, false};
  Zell::DPropertyT<bool> flairValid_{this, kFlairValid, false};
  Zell::DPropertyT<Zell::DRect> videoSrcRect_{this, kVideoSrcRect};  // surface pixels
  Zell::DPropertyT<Zell::DRect> videoDstRect_{this, kVideoDstRect};
  Zell::DPropertyT<Zell::DRect> videoFulRect_{this, kVideoFulRect};
  Zell::DPropertyT<Zell::DRect> flairSrcRect_{this, kFlairSrcRect};  // surface pixels
  Zell::DPropertyT<Zell::DRect> flairDstRect_{this, kFlairDstRect};
  Zell::DPropertyT<Zell::DThickness> gutterDstThickness_{this, kGutterDstThickness};
  Zell::DPropertyT<Zell::DSize> videoSurfaceSize_{this, kVideoSurfaceSize};  // pixels
  Zell::DPropertyT<Zell::DSize> videoDisplaySize_{this, kVideoDisplaySize};
  Zell::DPropertyT<double> videoDisplayScale_{this, kVideoDisplayScale, 1.0};

 private:
  // Lays out the picture; false when nothing can be shown.
  void ComputePicture();
  bool ComputeFlair(double viewHeight);
  void ComputeGutter();
  void Invalidate();

  bool measurementsChanged_ = false;
};

}  // namespace Tavrel
