/*
 * Turns the player's geometry and the view's frame into rectangles for painting. A new frame,
 * surface, placeholder or geometry input runs UpdateMeasurements, which writes the outputs through
 * ComputePicture. The outputs' own change notices come back to DidChangeProperty and set
 * measurementsChanged_, so one MeasurementsUpdated call covers them together. Events of the
 * surface lead to UpdateVideo instead, without a new layout.
 */
#include "video/view/VideoViewXp.h"

#include <algorithm>

namespace Tavrel {

void VideoViewXp::WillChangeProperty(const Zell::DProperty& property) {
  DBaseView::WillChangeProperty(property);
  if (&property == &surface_) {
    // The property still holds the outgoing surface here; after the change it could no longer be
    // reached to remove the observers.
    if (auto old = surface_()) {
      old->sampleReceived.RemoveObserver(Sharable());
      old->formatReset.RemoveObserver(Sharable());
    }
  }
}

void VideoViewXp::DidChangeProperty(const Zell::DProperty& property) {
  DBaseView::DidChangeProperty(property);
  if (&property == &surface_) {
    if (auto surface = surface_()) {
      // Weak: the surface's observer list must not keep the view alive.
      std::weak_ptr<VideoViewXp> weak = As<VideoViewXp>();
      const auto update = [weak] {
        if (auto view = weak.lock()) view->UpdateVideo();
      };
      surface->sampleReceived.AddObserver(Sharable(), update);
      surface->formatReset.AddObserver(Sharable(), update);
    }
    // Layout comes first, as UpdateVideo may size the picture by it.
    UpdateMeasurements();
    UpdateVideo();
  } else if (&property == &placeholderImage_) {
    UpdateMeasurements();
    UpdateVideo();
  } else if (&property == &frame_ || &property == &flairHeight_ || &property == &flairPadding_ ||
             &property == &displaySize_ || &property == &displaySrcRect_ || &property == &displayDstRect_ ||
             &property == &videoGutter_) {
    UpdateMeasurements();
  } else if (&property == &videoValid_ || &property == &flairValid_ || &property == &videoSrcRect_ ||
             &property == &videoDstRect_ || &property == &videoFulRect_ || &property == &flairSrcRect_ ||
             &property == &flairDstRect_ || &property == &gutterDstThickness_) {
    measurementsChanged_ = true;
  }
}

void VideoViewXp::UpdateMeasurements() {
  ComputePicture();
  const Zell::DSize frame = frame_().size;
  if (videoValid_() && surface_()) {
    videoDisplaySize_ = videoFulRect_().size;
  } else {
    // Without a valid surface layout the size is the room above the strip, at scale 1: a frame of
    // 800 by 600 with a strip of 100 and padding of 10 leaves 800 by 490.
    const double spare = frame.height - flairHeight_() - flairPadding_();
    videoDisplaySize_ = Zell::DSize(frame.width, std::max(0.0, spare));
    videoDisplayScale_ = 1.0;
  }
  if (measurementsChanged_) {
    MeasurementsUpdated();
    measurementsChanged_ = false;
  }
}

// The rectangles keep their last values, so readers must check the flags first.
void VideoViewXp::Invalidate() {
  videoValid_ = false;
  flairValid_ = false;
}

void VideoViewXp::ComputePicture() {
  const double width = frame_().size.width;
  const double height = frame_().size.height;
  if (width <= 0 || height <= 0) return Invalidate();
  Zell::DSize display = displaySize_();
  Zell::DRect source = displaySrcRect_();
  Zell::DRect destination = displayDstRect_();
  Zell::DSize surfaceSize;
  bool placeholder = false;
  if (auto surface = surface_()) {
    surfaceSize = Zell::DSize(surface->Width(), surface->Height());
  } else if (auto image = placeholderImage_()) {
    // A placeholder brings its own geometry; the player's display size and rectangles are ignored.
    surfaceSize = display = image->Size();
    source = destination = Zell::DRect(surfaceSize);
    placeholder = true;
  } else {
    return Invalidate();
  }
  const auto empty = [](const Zell::DSize& size) { return size.width <= 0 || size.height <= 0; };
  // Also keeps a zero display size out of the divisions below.
  if (empty(surfaceSize) || empty(display) || empty(source.size) || empty(destination.size)) return Invalidate();
  const double flair = flairHeight_() + flairPadding_();
  if (flair >= surfaceSize.height) return Invalidate();

  // The smaller ratio fits the whole picture: 1920 by 1080 in 800 by 600 without a strip gives
  // 0.4167 from the width, so 800 by 450 at y 75. A placeholder sits at the top instead.
  const double k = std::min(width / display.width, (height - flair) / display.height);
  const double w = k * display.width;
  const double h = k * display.height;
  const double x0 = (width - w) * 0.5;
  const double y0 = placeholder ? 0.0 : ((height - flair) - h) * 0.5;
  videoDisplayScale_ = k;
  videoSurfaceSize_ = surfaceSize;
  videoSrcRect_ = source;
  videoDstRect_ = Zell::DRect(destination.origin.x * k + x0, destination.origin.y * k + y0, destination.size.width * k,
                              destination.size.height * k);
  videoFulRect_ = Zell::DRect(x0, y0, w, h);
  // ComputeFlair and ComputeGutter read the rectangles, scale and flag written up to here, so they
  // run last.
  videoValid_ = true;
  flairValid_ = ComputeFlair(height);
  ComputeGutter();
}

bool VideoViewXp::ComputeFlair(double viewHeight) {
  const Zell::DRect full = videoFulRect_();
  const Zell::DRect source = videoSrcRect_();
  const double flair = flairHeight_();
  if (flair <= 0) return false;
  // Only a picture that fills the height above the strip (within one unit) continues into it.
  if (viewHeight - (flair + flairPadding_()) > full.size.height + 1.0) return false;
  // A strip of 100 takes the last 100 of 1080 source rows, starting at 980; a source with fewer
  // rows gives all it has.
  const double rows = std::min(flair, source.size.height);
  flairSrcRect_ = Zell::DRect(source.origin.x, source.origin.y + source.size.height - rows, source.size.width, rows);
  flairDstRect_ = Zell::DRect(full.origin.x, viewHeight - flair, full.size.width, flair);
  return true;
}

void VideoViewXp::ComputeGutter() {
  const Zell::DThickness gutter = videoGutter_();
  if (!videoValid_() || gutter.IsEmpty()) {
    gutterDstThickness_ = Zell::DThickness();
    return;
  }
  // Gutters scale with the picture: 20 at a scale of 0.5 becomes 10.
  const double k = videoDisplayScale_();
  gutterDstThickness_ = Zell::DThickness(gutter.left * k, gutter.top * k, gutter.right * k, gutter.bottom * k);
}

}  // namespace Tavrel
