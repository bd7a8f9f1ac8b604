#include "video/view/FlairElement.h"

#include <QGraphicsBlurEffect>
#include <QPainter>

#include "video/view/VideoElement.h"
#include "video/view/VideoViewXp.h"

namespace Tavrel {

FlairElement::FlairElement() {
  auto* blur = new QGraphicsBlurEffect(this);
  blur->setBlurRadius(kBlurRadius);
  blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
  setGraphicsEffect(blur);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FlairElement::Init(std::shared_ptr<VideoViewXp> view) { view_ = view; }

bool FlairElement::SetImageSource(const QImage& image, std::shared_ptr<CommonSurface> owner) {
  if (image.cacheKey() == image_.cacheKey()) return false;
  image_ = image;
  owner_ = std::move(owner);
  if (isVisible()) update();
  return true;
}

void FlairElement::paintEvent(QPaintEvent*) {
  const auto view = view_.lock();
  if (image_.isNull() || width() <= 0 || height() <= 0 || !view || !view->flairValid_()) return;
  const QRectF source = VideoElement::ImageRect(view->flairSrcRect_(), view->videoSurfaceSize_(), image_);
  const Zell::DRect destination = view->flairDstRect_();
  const QRectF target(destination.origin.x, 0, destination.size.width, height());
  if (!VideoElement::Drawable(source) || !VideoElement::Drawable(target)) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_, source);
}

}  // namespace Tavrel
