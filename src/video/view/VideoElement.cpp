/*
 * Draws the video widget in layers: black, then picture, subtitle and gutter bands. The setters
 * only swap what is shown and ask for a repaint; geometry is read from the view while painting.
 * Image cache keys tell whether a picture is new, so a surface redrawn in place under the same
 * image does not count as a change here. Images may point into a surface's memory, so each is
 * replaced before the surface that owns its pixels is let go.
 */
#include "video/view/VideoElement.h"

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/util/Log.h"
#include "video/view/VideoViewXp.h"
#include "views/view/DBaseView.h"

namespace Tavrel {

VideoElement::VideoElement() {
  // Every paint fills the whole widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void VideoElement::Init(std::shared_ptr<VideoViewXp> view) {
  view_ = view;
  // Later tint changes arrive through SetGutterBrushColor; the starting one has to be fetched
  // here.
  if (view) SetGutterBrushColor(view->gutterTint_());
}

bool VideoElement::SetImageSource(const QImage& image) {
  if (image.cacheKey() == image_.cacheKey()) return false;
  image_ = image;
  source3D_.reset();  // after the picture over its pixels is gone
  update();
  return true;
}

bool VideoElement::SetImageSource3D(std::shared_ptr<CommonSurface> surface) {
  const QImage* image = surface ? surface->Image() : nullptr;
  // SetImageSource forgets the surface held so far, so the new one is stored only after it; stored
  // earlier, it would be dropped at once.
  if (!SetImageSource(image ? *image : QImage())) return false;
  source3D_ = std::move(surface);
  return true;
}

bool VideoElement::SetTitleSource(std::shared_ptr<CommonSurface> surface) {
  const QImage* image = surface ? surface->Image() : nullptr;
  const QImage title = image ? *image : QImage();
  if (title.cacheKey() == title_.cacheKey()) return false;
  title_ = title;
  titleSurface_ = std::move(surface);
  update();
  return true;
}

void VideoElement::SetGutterBrushColor(const Zell::DColor& colour) {
  gutter_ = Zell::DBaseView::ConvertToQColor(colour);
  update();
}

QRectF VideoElement::ToQRectF(const Zell::DRect& rect) {
  return QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

QRectF VideoElement::ImageRect(const Zell::DRect& source, const Zell::DSize& surfaceSize, const QImage& image) {
  if (surfaceSize.width <= 0 || surfaceSize.height <= 0) return QRectF();
  // A 2048 wide image for a 1920 wide surface gives a factor of 1.067, so 960 surface pixels name
  // 1024 image pixels.
  const double sx = image.width() / surfaceSize.width;
  const double sy = image.height() / surfaceSize.height;
  return QRectF(source.origin.x * sx, source.origin.y * sy, source.size.width * sx, source.size.height * sy);
}

void VideoElement::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const auto view = view_.lock();
  // Without a valid picture the widget stays plain black: subtitle and gutters are skipped too.
  if (!view || !view->videoValid_() || image_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);

  const QRectF source = ImageRect(view->videoSrcRect_(), view->videoSurfaceSize_(), image_);
  const QRectF target = ToQRectF(view->videoDstRect_());
  if (Drawable(source) && Drawable(target)) {
    // A frame converted at the size it is shown at is copied as it is: no scaling, no blending (a
    // frame is opaque). Otherwise it is scaled smoothly here.
    const double pixels = devicePixelRatioF();
    if (pixels == 1.0 && std::abs(source.width() - target.width()) < 1.0 &&
        std::abs(source.height() - target.height()) < 1.0) {
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(QPoint(int(std::lround(target.x())), int(std::lround(target.y()))), image_, source.toRect());
      // Subtitle and gutters need blending again; in Source mode their transparent parts would
      // wipe out the picture.
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
      painter.drawImage(target, image_, source);
    }
    // Only surface pictures count, so a placeholder does not use up the single log line.
    if (source3D_ && !frameLogged_) {
      frameLogged_ = true;
      // The launch's time to its first picture is measured from this line, on the system's monotonic clock.
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      Zell::Log("VideoView: first frame drawn at %.3f ms monotonic",
                std::chrono::duration<double, std::milli>(now).count());
    }
  }

  const Zell::DRect full = view->videoFulRect_();
  if (!title_.isNull()) {
    // With a widget 600 tall and a clearance of 80, a title ending at 600 moves up by 80, while
    // one ending at 500 stays.
    QRectF fitted = ToQRectF(full.AspectFit(Zell::DSize(title_.width(), title_.height())));
    // Controls over the picture's foot would hide the lines, which sit at the bottom of the title.
    fitted.translate(0.0, -std::max(0.0, fitted.bottom() - (height() - view->subtitleClearance_())));
    if (Drawable(fitted)) painter.drawImage(fitted, title_);
  }

  if (!gutter_) return;
  const Zell::DThickness g = view->gutterDstThickness_();
  const double left = full.origin.x, top = full.origin.y, width = full.size.width;
  const double right = left + width;
  const double t = top + g.top;
  const double b = full.MaxY() - g.bottom;
  // The side bands run only between the top and bottom ones, so a translucent tint is not laid
  // twice over the corners: a picture from 50 to 500 with gutters of 10 has side bands from 60 to
  // 490.
  const QRectF bands[] = {
      g.top > 0 ? QRectF(left, top, width, g.top) : QRectF(),
      g.bottom > 0 ? QRectF(left, b, width, g.bottom) : QRectF(),
      g.left > 0 ? QRectF(left, t, g.left, b - t) : QRectF(),
      g.right > 0 ? QRectF(right - g.right, t, g.right, b - t) : QRectF(),
  };
  for (const QRectF& band : bands)
    if (Drawable(band)) painter.fillRect(band, *gutter_);
}

}  // namespace Tavrel
