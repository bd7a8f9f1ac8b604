/*
 * Connects the view's properties to the two widgets. The base class computes the layout and calls
 * back: UpdateVideo hands over pictures, MeasurementsUpdated follows a new layout, and
 * DidChangeProperty passes on visibility, tint and strip size. Pictures are handed over only while
 * the view is attached to a window, with the surface taking precedence over the placeholder.
 */
#include "video/view/VideoView.h"

#include <cmath>

#include "video/drawing/VideoSurface.h"
#include "views/images/DImage.h"

namespace Tavrel {

VideoView::VideoView() : video_(new VideoElement), flair_(new FlairElement) { flair_->setParent(video_); }

VideoView::~VideoView() = default;

void VideoView::Init() {
  VideoViewXp::Init();
  video_->Init(As<VideoViewXp>());
  flair_->Init(As<VideoViewXp>());
  // Hidden until flairValid_ turns true; as a child widget it would otherwise appear together with
  // the video widget.
  flair_->hide();
  SetElement(video_);
  PlaceFlair();
  UpdateMeasurements();
}

void VideoView::DidChangeProperty(const Zell::DProperty& property) {
  if (&property == &frame_) PlaceFlair();  // before the layout, which may show the strip
  VideoViewXp::DidChangeProperty(property);
  if (&property == &flairHeight_) {
    PlaceFlair();
  } else if (&property == &flairValid_) {
    flair_->setVisible(flairValid_());
  } else if (&property == &gutterTint_) {
    video_->SetGutterBrushColor(gutterTint_());
  } else if (&property == &subtitleClearance_) {
    video_->update();
  }
}

void VideoView::PlaceFlair() {
  // At the bottom-left of the video widget, as wide as the view.
  const QRect geometry = GeometryForFrame(frame_());
  const int height = std::max(0, int(std::lround(flairHeight_())));
  flair_->setGeometry(0, geometry.height() - height, geometry.width(), height);
}

void VideoView::AttachToWindow(std::shared_ptr<Zell::DWindowXp> window) {
  VideoViewXp::AttachToWindow(std::move(window));
  // Read after the base has handled the window, so that without one UpdateVideo drops the pictures
  // and the surfaces behind them.
  attached_ = Window() != nullptr;
  UpdateVideo();
}

void VideoView::UpdateVideo() {
  const auto surface = std::dynamic_pointer_cast<VideoSurface>(surface_());
  const auto placeholder = std::dynamic_pointer_cast<Zell::DImage>(placeholderImage_());
  if (!attached_ || (!surface && !placeholder)) {
    video_->SetImageSource(QImage());
    flair_->SetImageSource(QImage());
    video_->SetTitleSource(nullptr);
    return;
  }
  if (surface) {
    // Converted at the size it is painted at, so that painting copies pixels and scales none.
    const QSize shown = ShownSurfaceSize(*surface);
    surface->SetShownSize(shown.width(), shown.height());
    std::shared_ptr<CommonSurface> backing = surface->BackingSurface();
    const QImage* image = backing ? backing->Image() : nullptr;
    video_->SetImageSource3D(backing);
    flair_->SetImageSource(image ? *image : QImage(), backing);
    video_->SetTitleSource(surface->SubtitleSurface());
    // A redraw in place keeps the image's key, so the setters above see nothing new and request no
    // repaint; the dirty count reveals it.
    RepaintIfDrawn(backing);
    return;
  }
  const QImage image = placeholder->Image();
  video_->SetImageSource(image);
  flair_->SetImageSource(image);
  video_->SetTitleSource(nullptr);
}

QSize VideoView::ShownSurfaceSize(const VideoSurface& surface) const {
  const Zell::DSize size = videoSurfaceSize_();
  const Zell::DRect source = videoSrcRect_(), target = videoDstRect_();
  // The surface may already have a new size while the layout still has the old one; scaling by
  // that mix would give a wrong size, so none is given.
  if (!videoValid_() || size.width != surface.Width() || size.height != surface.Height() || source.size.width <= 0 ||
      source.size.height <= 0 || target.size.width <= 0 || target.size.height <= 0)
    return QSize();
  const double pixels = video_->devicePixelRatioF();
  // Scales the whole surface, not just its shown part: 1920 wide with 1440 shown over 720 units
  // gives 960, or 1920 at a pixel ratio of 2.
  return QSize(int(std::lround(size.width * target.size.width / source.size.width * pixels)),
               int(std::lround(size.height * target.size.height / source.size.height * pixels)));
}

void VideoView::RepaintIfDrawn(const std::shared_ptr<CommonSurface>& backing) {
  if (!backing || backing->DirtyCount() == paintedDirtyCount_) return;
  paintedDirtyCount_ = backing->DirtyCount();
  video_->update();
  if (flair_->isVisible()) flair_->update();
}

void VideoView::MeasurementsUpdated() {
  // A new size for the picture: the frame on show is converted again to it.
  if (attached_)
    if (const auto surface = std::dynamic_pointer_cast<VideoSurface>(surface_())) {
      const QSize shown = ShownSurfaceSize(*surface);
      surface->SetShownSize(shown.width(), shown.height());
    }
  // The images may be the same with only their places moved, which the picture setters would not
  // notice.
  video_->update();
  flair_->update();
}

}  // namespace Tavrel
